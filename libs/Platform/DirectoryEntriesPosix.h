// The names of an open directory's entries, for FileFindPosix.cpp only. Two implementations, one
// chosen when the build is configured: getdents64 where the C library offers it (Linux; one call
// for every 32 KiB of names), and the portable readdir on a duplicate of the descriptor elsewhere
// (FreeBSD, macOS).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace Kvetra::Platform {

struct TDirectoryEntry {
    std::uint64_t Inode = 0;
    std::string_view Name;   // valid during the call only
    bool Directory = false;  // the directory says so (false also when it does not say)
};

// Calls each for every entry of the open directory fd ("." and ".." included), in the directory's
// order. Returns 0, or the errno of a read that failed (the entries before it were delivered).
int ReadDirectoryEntries(int fd, const std::function<void(const TDirectoryEntry&)>& each);

}  // namespace Kvetra::Platform
