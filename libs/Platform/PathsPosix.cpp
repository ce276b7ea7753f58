#include "Platform/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/NativeNames.h"

namespace Kvetra::Platform {

const wchar_t kPathSeparator = L'/';

bool PathIsDirectoryW(const std::wstring& path) {
    if (path.empty()) {
        return false;
    }
    const std::string native = WideToNative(path);
    struct stat info {};
    return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string PathToListBytes(std::wstring_view path) {
    return WideToNative(path);
}

bool FolderIsWithin(const std::wstring& folder, const std::wstring& directory) {
    struct stat wanted {};
    if (directory.empty() || ::stat(WideToNative(directory).c_str(), &wanted) != 0) {
        return false;
    }
    // Up from the folder through "..", which leads to the real parent whatever links the path took,
    // until the directory or the root (its own parent).
    int fd = ::open(WideToNative(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd >= 0) {
        struct stat here {};
        if (::fstat(fd, &here) != 0) {
            break;
        }
        if (here.st_dev == wanted.st_dev && here.st_ino == wanted.st_ino) {
            ::close(fd);
            return true;
        }
        const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat above {};
        if (parent < 0 || ::fstat(parent, &above) != 0 ||
            (above.st_dev == here.st_dev && above.st_ino == here.st_ino)) {
            if (parent >= 0) {
                ::close(parent);
            }
            break;
        }
        ::close(fd);
        fd = parent;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return false;
}

}  // namespace Kvetra::Platform
