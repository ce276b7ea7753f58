#include "Platform/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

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

std::size_t ListByteCount(std::wstring_view name) {
    // The counts of WideToNative: a kept raw byte is one byte again, a code point no UTF-8 can
    // carry one '?', every other its UTF-8 length. A wide character here holds a whole code point.
    std::size_t bytes = 0;
    for (const wchar_t unit : name) {
        const auto c = static_cast<std::uint32_t>(unit);
        if (c < 0x80 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (c < 0x10000) {
            bytes += 3;
        } else {
            bytes += 4;
        }
    }
    return bytes;
}

std::wstring ListBytesToPath(std::string_view bytes) {
    return NativeToWide(bytes);
}

std::wstring ComparablePath(const std::wstring& path) {
    std::string native = WideToNative(path);
    if (native.empty() || native[0] != '/') {
        std::string current(256, '\0');
        while (::getcwd(current.data(), current.size()) == nullptr && errno == ERANGE) {
            current.resize(current.size() * 2);
        }
        current.resize(std::strlen(current.c_str()));
        native = current + "/" + native;
    }
    // The components, with "." dropped and ".." taking the one before it away.
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= native.size()) {
        const std::size_t end = std::min(native.find('/', start), native.size());
        const std::string component = native.substr(start, end - start);
        if (component == "..") {
            if (!components.empty()) {
                components.pop_back();
            }
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        start = end + 1;
    }
    std::string normal;
    for (const std::string& component : components) {
        normal += "/" + component;
    }
    return NativeToWide(normal.empty() ? "/" : normal);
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
