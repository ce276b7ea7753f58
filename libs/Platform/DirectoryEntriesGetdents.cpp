#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/DirectoryEntriesPosix.h"

namespace Kvetra::Platform {

int ReadDirectoryEntries(int fd, const std::function<void(const TDirectoryEntry&)>& each) {
    alignas(alignof(dirent64)) char buffer[32 * 1024];
    for (;;) {
        const ssize_t length = ::getdents64(fd, buffer, sizeof buffer);
        if (length <= 0) {
            return length < 0 ? errno : 0;
        }
        for (ssize_t at = 0; at < length;) {
            const auto* record = reinterpret_cast<const dirent64*>(buffer + at);
            at += record->d_reclen;
            each(TDirectoryEntry{record->d_ino,
                                 std::string_view(record->d_name, std::strlen(record->d_name)),
                                 record->d_type == DT_DIR});
        }
    }
}

}  // namespace Kvetra::Platform
