// Directory listings over the POSIX directory calls.
//
// A listing is read whole when it is opened: the names and types (DirectoryEntriesPosix.h), then,
// for each
// entry the directory does not already show as a directory, one lookup relative to the open
// directory (links not followed) for its type and size. A large directory is looked up in the
// order of its inode numbers, which walks the file system's inode tables front to back instead of
// at random. The entries are then sorted by name, byte by byte, which makes the order independent
// of the file system.
//
// The listing keeps its directory's descriptor, so that its subdirectories are opened relative to
// it with O_NOFOLLOW: a path is never resolved again from the top, which would make a deep tree
// cost the square of its depth, and no link is ever followed below the directory a walk started
// from. Entries are kept compact (a name buffer and 32 bytes per entry) and are freed as soon as
// the last one has been delivered, since a walk keeps the listings of every level open.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/DirectoryEntriesPosix.h"
#include "Platform/FileFind.h"
#include "Platform/NativeNames.h"
#include "Platform/Paths.h"
#include "Platform/SystemError.h"

namespace Kvetra::Platform {
namespace {

// From this many entries on, lookups go in the order of the inode numbers.
constexpr std::size_t kInodeOrderFrom = 1024;

struct TEntry {
    std::uint64_t Value;       // the inode number until the entry is looked up, then its size
    std::uint64_t NameOffset;  // into TListing::Names; the name is followed by a zero byte
    // Eight bytes of the name, from where the names of the listing start to differ, as a number
    // that orders as they do: most names are ordered by it alone, without reading the names.
    std::uint64_t SortKey;
    std::uint32_t Error;  // why the lookup failed; 0 when it did not
    std::uint16_t NameLength;
    bool Directory : 1;
    bool Keyed : 1;  // SortKey holds the key: the name starts with what the others share
    bool Link : 1;   // a symbolic link, which the listing shows as a reparse point
};
static_assert(sizeof(TEntry) == 32, "a million entries should take 32 MB");

struct TListing {
    // The listing this one was opened below (null for one opened by path), and its name there or,
    // for one opened by path, that path: how the directory is opened again.
    TListing* Parent = nullptr;
    std::string Name;
    int Fd = -1;  // the directory, while held
    // The directory's identity, taken when it is first let go, so that opening it again can tell
    // whether the same directory is still there.
    bool Identified = false;
    dev_t Device = 0;
    ino_t Inode = 0;

    std::string Names;  // every name, each followed by a zero byte
    std::vector<TEntry> Entries;
    std::size_t Next = 0;   // the entry FindNextFileW delivers next
    DWORD ReadError = 0;    // why reading the directory stopped early; 0 when it did not
    std::wstring WideName;  // the delivered entry's name, reused from entry to entry

    TListing() = default;
    TListing(const TListing&) = delete;
    TListing& operator=(const TListing&) = delete;
    ~TListing() {
        if (Fd >= 0) {
            ::close(Fd);
        }
    }

    std::string_view NameOf(const TEntry& entry) const {
        return std::string_view(Names).substr(entry.NameOffset, entry.NameLength);
    }
};

// Only search permission is needed on the directories a long path passes through.
#ifdef O_PATH
constexpr int kPassThroughFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kPassThroughFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens a directory for reading. A path too long for one system call is opened piece by piece,
// each piece shorter than PATH_MAX and opened relative to the directory the previous one reached,
// so no tree is cut short for its depth. Returns -1 on failure, with errno.
int OpenDirectory(const std::string& path) {
    constexpr std::size_t kLimit = PATH_MAX;
    if (path.size() < kLimit) {
        return ::open(path.c_str(), kDirectoryFlags);
    }
    int at = AT_FDCWD;
    std::size_t position = 0;
    const auto release = [&at] {
        if (at != AT_FDCWD) {
            const int saved = errno;
            ::close(at);
            errno = saved;
        }
    };
    for (;;) {
        if (at != AT_FDCWD) {
            // A piece relative to a directory must not start at the root again.
            position = path.find_first_not_of('/', position);
            if (position == std::string::npos) {
                position = path.size();
            }
        }
        if (path.size() - position < kLimit) {
            const std::string rest = position == path.size() ? "." : path.substr(position);
            const int fd = ::openat(at, rest.c_str(), kDirectoryFlags);
            release();
            return fd;
        }
        const std::size_t cut = path.rfind('/', position + kLimit - 1);
        if (cut == std::string::npos || cut <= position) {
            // A single name longer than PATH_MAX: no file system holds one.
            release();
            errno = ENAMETOOLONG;
            return -1;
        }
        const std::string piece = path.substr(position, cut - position);
        const int next = ::openat(at, piece.c_str(), kPassThroughFlags);
        release();
        if (next < 0) {
            return -1;
        }
        at = next;
        position = cut + 1;
    }
}

// Opens the subdirectory name of the directory parentFd, never through a symbolic link. A link
// there makes openat fail with ELOOP, which would read as a loop of links; the entry is simply not
// a directory (any more), so that is the code left behind. Returns -1 on failure, with errno.
int OpenBelow(int parentFd, const char* name) {
    const int fd = ::openat(parentFd, name, kDirectoryFlags | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) {
        errno = ENOTDIR;
    }
    return fd;
}

// Reads the names and types of every entry of the open directory fd.
void ReadNames(int fd, TListing& listing) {
    listing.ReadError =
        static_cast<DWORD>(ReadDirectoryEntries(fd, [&listing](const TDirectoryEntry& entry) {
            listing.Entries.push_back(TEntry{entry.Inode, listing.Names.size(), 0, 0,
                                             static_cast<std::uint16_t>(entry.Name.size()),
                                             entry.Directory, false, false});
            listing.Names.append(entry.Name);
            listing.Names.push_back('\0');
        }));
}

// Looks up the type and size of the entries that the directory did not show as directories; an
// entry that cannot be looked up keeps the code of the failure.
void LookUpEntries(int fd, TListing& listing) {
    if (listing.Entries.size() >= kInodeOrderFrom) {
        std::sort(listing.Entries.begin(), listing.Entries.end(),
                  [](const TEntry& a, const TEntry& b) { return a.Value < b.Value; });
    }
    for (TEntry& entry : listing.Entries) {
        if (entry.Directory) {
            entry.Value = 0;
            continue;
        }
        struct stat info {};
        if (::fstatat(fd, listing.Names.data() + entry.NameOffset, &info, AT_SYMLINK_NOFOLLOW) !=
            0) {
            // Gone since the directory was read, or its details are refused.
            entry.Error = static_cast<std::uint32_t>(errno);
            entry.Value = 0;
        } else {
            entry.Directory = S_ISDIR(info.st_mode);
            entry.Link = S_ISLNK(info.st_mode);
            entry.Value = entry.Directory ? 0 : static_cast<std::uint64_t>(info.st_size);
        }
    }
}

bool IsDotOrDotDot(std::string_view name) {
    return name == "." || name == "..";
}

// Sorts the entries by name, byte by byte. Names are compared by their sort keys first, which hold
// the eight bytes that follow the part every name of the listing shares ("." and ".." aside: a
// directory of a million files named alike would otherwise compare that part again and again), and
// are read only when their keys are equal.
void SortByName(TListing& listing) {
    std::vector<TEntry>& entries = listing.Entries;
    std::string_view first;
    std::size_t shared = 0;
    for (const TEntry& entry : entries) {
        const std::string_view name = listing.NameOf(entry);
        if (IsDotOrDotDot(name)) {
            continue;
        }
        if (first.empty()) {
            first = name;
            shared = name.size();
        }
        shared = static_cast<std::size_t>(
            std::mismatch(first.begin(), first.begin() + shared, name.begin(), name.end()).first -
            first.begin());
    }
    constexpr std::size_t kKeyBytes = sizeof(std::uint64_t);
    for (TEntry& entry : entries) {
        const std::string_view name = listing.NameOf(entry);
        entry.Keyed = !IsDotOrDotDot(name);
        // Big-endian, and a name that ends first is padded with zeros, which no name holds: the
        // keys order as the bytes do.
        const std::string_view part = name.substr(std::min(shared, name.size()), kKeyBytes);
        std::uint64_t key = 0;
        for (std::size_t i = 0; i < kKeyBytes; ++i) {
            key = (key << 8) | (i < part.size() ? static_cast<unsigned char>(part[i]) : 0u);
        }
        entry.SortKey = key;
    }
    const std::size_t rest = shared + kKeyBytes;
    std::sort(entries.begin(), entries.end(), [&listing, rest](const TEntry& a, const TEntry& b) {
        const std::string_view nameA = listing.NameOf(a);
        const std::string_view nameB = listing.NameOf(b);
        if (!a.Keyed || !b.Keyed) {
            // char_traits<char> compares as unsigned char: byte order.
            return nameA < nameB;
        }
        if (a.SortKey != b.SortKey) {
            return a.SortKey < b.SortKey;
        }
        return nameA.substr(std::min(rest, nameA.size())) <
               nameB.substr(std::min(rest, nameB.size()));
    });
}

// Reads the listing of the open directory fd, which the listing takes over. Returns false, with
// the code for GetLastError, when not a single entry could be read.
bool ReadListing(int fd, TListing& listing) {
    listing.Fd = fd;
    ReadNames(fd, listing);
    if (listing.Entries.empty()) {
        SetLastError(listing.ReadError);
        return false;
    }
    LookUpEntries(fd, listing);
    SortByName(listing);
    return true;
}

// Fills *data with the listing's next entry. Returns false when none is left. The entries are freed
// once the last one has been delivered.
bool DeliverNext(TListing& listing, WIN32_FIND_DATAW* data) {
    while (listing.Next < listing.Entries.size()) {
        const TEntry& entry = listing.Entries[listing.Next++];
        std::wstring& name = listing.WideName;
        name.clear();
        AppendNativeAsWide(listing.NameOf(entry), name);
        if (name.size() >= kFindNameCapacity) {
            // Cannot happen: POSIX names are at most NAME_MAX (255) bytes, and a byte never
            // becomes more than one wide character.
            continue;
        }
        data->dwFileAttributes = entry.Directory ? FILE_ATTRIBUTE_DIRECTORY
                                 : entry.Link    ? FILE_ATTRIBUTE_REPARSE_POINT
                                                 : 0;
        data->nFileSizeHigh = static_cast<DWORD>(entry.Value >> 32);
        data->nFileSizeLow = static_cast<DWORD>(entry.Value & 0xFFFFFFFFu);
        data->dwLookupError = entry.Error;
        std::copy(name.begin(), name.end(), data->cFileName);
        data->cFileName[name.size()] = L'\0';
        if (listing.Next == listing.Entries.size()) {
            std::vector<TEntry>().swap(listing.Entries);
            std::string().swap(listing.Names);
            std::wstring().swap(listing.WideName);
            listing.Next = 0;
        }
        return true;
    }
    return false;
}

// A listing read from fd, delivering its first entry; INVALID_HANDLE_VALUE, with the code for
// GetLastError, when nothing could be read.
HANDLE NewListing(int fd, TListing* parent, std::string name, WIN32_FIND_DATAW* data) {
    auto listing = std::make_unique<TListing>();
    listing->Parent = parent;
    listing->Name = std::move(name);
    if (!ReadListing(fd, *listing)) {
        return INVALID_HANDLE_VALUE;
    }
    if (!DeliverNext(*listing, data)) {
        SetLastError(listing->ReadError);
        return INVALID_HANDLE_VALUE;
    }
    return listing.release();
}

TListing* ListingOf(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE || handle == nullptr ? nullptr
                                                               : static_cast<TListing*>(handle);
}

}  // namespace

HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
    const std::wstring_view text(pattern);
    if (text.size() < 2 || text.back() != L'*' || text[text.size() - 2] != kPathSeparator) {
        SetLastError(EINVAL);
        return INVALID_HANDLE_VALUE;
    }
    std::string directory = WideToNative(text.substr(0, text.size() - 1));
    const int fd = OpenDirectory(directory);
    if (fd < 0) {
        SetLastError(static_cast<DWORD>(errno));
        return INVALID_HANDLE_VALUE;
    }
    return NewListing(fd, nullptr, std::move(directory), data);
}

HANDLE FindFirstFileBelowW(HANDLE parent, const wchar_t* name, WIN32_FIND_DATAW* data) {
    TListing* const above = ListingOf(parent);
    if (above == nullptr || above->Fd < 0) {
        SetLastError(EBADF);
        return INVALID_HANDLE_VALUE;
    }
    std::string native = WideToNative(name);
    const int fd = OpenBelow(above->Fd, native.c_str());
    if (fd < 0) {
        SetLastError(static_cast<DWORD>(errno));
        return INVALID_HANDLE_VALUE;
    }
    return NewListing(fd, above, std::move(native), data);
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data) {
    TListing* const listing = ListingOf(handle);
    if (listing == nullptr) {
        SetLastError(EBADF);
        return 0;
    }
    if (DeliverNext(*listing, data)) {
        return 1;
    }
    SetLastError(listing->ReadError);
    return 0;
}

BOOL FindClose(HANDLE handle) {
    TListing* const listing = ListingOf(handle);
    if (listing == nullptr) {
        return 0;
    }
    delete listing;
    return 1;
}

BOOL FindReleaseDirectory(HANDLE handle) {
    TListing* const listing = ListingOf(handle);
    if (listing == nullptr) {
        return 0;
    }
    if (listing->Fd >= 0) {
        struct stat info {};
        if (!listing->Identified && ::fstat(listing->Fd, &info) == 0) {
            listing->Identified = true;
            listing->Device = info.st_dev;
            listing->Inode = info.st_ino;
        }
        ::close(listing->Fd);
        listing->Fd = -1;
    }
    return 1;
}

BOOL FindHoldDirectory(HANDLE handle) {
    TListing* const listing = ListingOf(handle);
    if (listing == nullptr) {
        SetLastError(EBADF);
        return 0;
    }
    if (listing->Fd >= 0) {
        return 1;
    }
    int fd = -1;
    if (listing->Parent == nullptr) {
        fd = OpenDirectory(listing->Name);
    } else if (listing->Parent->Fd >= 0) {
        fd = OpenBelow(listing->Parent->Fd, listing->Name.c_str());
    } else {
        errno = EBADF;
    }
    if (fd < 0) {
        SetLastError(static_cast<DWORD>(errno));
        return 0;
    }
    struct stat info {};
    if (listing->Identified && (::fstat(fd, &info) != 0 || info.st_dev != listing->Device ||
                                info.st_ino != listing->Inode)) {
        // Another directory has taken the name since: the one being listed is gone from there.
        ::close(fd);
        SetLastError(ENOENT);
        return 0;
    }
    listing->Fd = fd;
    return 1;
}

std::size_t FindHeldDirectoryLimit() {
    constexpr std::size_t kLeast = 4;
    constexpr std::size_t kMost = 1024;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return kMost;
    }
    return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 16), kLeast, kMost);
}

}  // namespace Kvetra::Platform
