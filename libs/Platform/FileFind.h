// Listing the entries of one directory, for the directory walker and item collection.
//
// The interface is the Win32 one the program was designed around: FindFirstFileW opens a listing
// and delivers its first entry, FindNextFileW the following ones, FindClose ends it; "." and ".."
// may be among the entries. On Windows these are the system's operations, in the system's order.
// On POSIX systems the listing is read whole when it is opened and sorted by name, byte by byte, so
// that every file system and every machine gives the same order.
//
// A walk goes down a tree without naming each directory by its whole path again:
// FindFirstFileBelowW opens a subdirectory of a directory that is being listed, relative to it, and
// never through a symbolic link (or, on Windows, a junction or any other reparse point), so an
// entry swapped for a link while the tree is read cannot lead the walk out of it. For that, a
// listing holds its directory open (on POSIX systems a descriptor) until it is closed; a walk that
// would hold more than FindHeldDirectoryLimit of them lets some go (FindReleaseDirectory) and opens
// them again when it needs them (FindHoldDirectory).
//
// The types and constants are the program's own on every platform, so that the code above the
// platform layer never sees the system's headers. Failures leave a code for GetLastError
// (Platform/SystemError.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Kvetra::Platform {

using DWORD = std::uint32_t;
using BOOL = int;
using HANDLE = void*;

// Returned by FindFirstFileW when no listing could be opened.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

// The attribute bit of an entry that is a directory. A symbolic link to a directory carries it on
// Windows, together with FILE_ATTRIBUTE_REPARSE_POINT, and does not carry it on POSIX systems.
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;

// The attribute bit of an entry that is a reparse point: on Windows a symbolic link or a junction;
// on POSIX systems a symbolic link, which never carries the directory bit there.
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

// Room for an entry's name with its terminating zero.
inline constexpr std::size_t kFindNameCapacity = 260;

// One entry of a listing, filled from the entry itself (symbolic links are not followed).
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;  // FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_REPARSE_POINT, others
    // The entry's apparent size in bytes, as two 32-bit words: nFileSizeHigh * 2^32 +
    // nFileSizeLow. A symbolic link has its own size; a directory has size 0.
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    // The program's own field: 0, or the system's code for why the entry's type and size could not
    // be looked up (its name was listed, but it may not be examined, or it went away meanwhile);
    // the attributes and the size are then 0. Only POSIX listings look entries up.
    DWORD dwLookupError;
    wchar_t cFileName[kFindNameCapacity];  // the entry's name, zero-terminated
};

// Opens the listing of a directory. The pattern is the directory's path, one path separator and
// "*"; a symbolic link naming the directory is followed. On success returns an open handle that
// holds the directory, and fills *data with the first entry. On failure returns
// INVALID_HANDLE_VALUE, and GetLastError tells why (missing, not a directory, no permission); it
// gives 0 when the directory was opened and had no entry at all. A path of any length is
// accepted: on Windows one of MAX_PATH characters or more is handed to the system in its
// extended-length form. On POSIX systems a pattern of another form gives INVALID_HANDLE_VALUE.
HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* data);

// Opens, like FindFirstFileW, the listing of the subdirectory `name` (one name, no separator) of
// the directory that `parent` lists, relative to it. Refuses to open it when it is a symbolic link
// or another reparse point (on POSIX systems with the code of ENOTDIR), whatever it was when the
// parent was listed. parent must hold its directory; it is only read, so several threads may open
// listings below one parent at once. The new listing refers to its parent until it is closed: the
// parent must stay open until then. On Windows the subdirectory is opened by its path, which the
// system bounds at 32,767 characters, and held so that it cannot be renamed meanwhile.
HANDLE FindFirstFileBelowW(HANDLE parent, const wchar_t* name, WIN32_FIND_DATAW* data);

// Fills *data with the listing's next entry and returns non-zero, or returns zero when there is no
// entry left. GetLastError then gives 0 when the listing simply ended, or the code of the failure
// that cut it short (the entries delivered before it are all there was to read).
BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data);

// Ends a listing opened by FindFirstFileW or FindFirstFileBelowW and releases what it holds.
// Returns zero for INVALID_HANDLE_VALUE.
BOOL FindClose(HANDLE handle);

// Lets go of the directory that a listing holds; the listing itself goes on. Until
// FindHoldDirectory, no listing can be opened below it. Returns zero for INVALID_HANDLE_VALUE.
BOOL FindReleaseDirectory(HANDLE handle);

// Holds the listing's directory again, opening it the way it was first opened: relative to its
// parent, which must hold its directory, or by its path. Fails, returning zero with a code for
// GetLastError, when it can no longer be opened or is no longer the directory that was listed.
// Returns non-zero at once when the directory is held.
BOOL FindHoldDirectory(HANDLE handle);

// How many listings one walk may hold their directories at once: on POSIX systems a sixteenth of
// the descriptors the process may open (at least 4, at most 1,024), so that the walks of a few
// threads stay well inside the limit; on Windows, which sets no such limit, as many as it likes.
std::size_t FindHeldDirectoryLimit();

}  // namespace Kvetra::Platform
