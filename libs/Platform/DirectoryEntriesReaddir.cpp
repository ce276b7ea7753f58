#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/DirectoryEntriesPosix.h"

namespace Kvetra::Platform {

int ReadDirectoryEntries(int fd, const std::function<void(const TDirectoryEntry&)>& each) {
    // fdopendir takes the descriptor over: it gets a duplicate, and the caller keeps fd.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return errno;
    }
    DIR* directory = ::fdopendir(copy);
    if (directory == nullptr) {
        const int error = errno;
        ::close(copy);
        return error;
    }
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* record = ::readdir(directory);
        if (record == nullptr) {
            error = errno;
            break;
        }
#ifdef DT_DIR
        const bool isDirectory = record->d_type == DT_DIR;
#else
        const bool isDirectory = false;  // looked up with the rest
#endif
        each(TDirectoryEntry{static_cast<std::uint64_t>(record->d_ino),
                             std::string_view(record->d_name, std::strlen(record->d_name)),
                             isDirectory});
    }
    ::closedir(directory);
    return error;
}

}  // namespace Kvetra::Platform
