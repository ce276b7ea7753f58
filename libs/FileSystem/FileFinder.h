// One walk of a directory tree, a step at a time: the engine below the directory walker, directory
// sizes and item collection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/FileFind.h"

namespace Kvetra {

// True for the entries "." and ".." that a listing holds besides the directory's own entries.
bool IsDotOrDotDot(const wchar_t* name);

// An entry's size in bytes, from the two 32-bit words of its record.
inline std::uint64_t EntrySize(const Platform::WIN32_FIND_DATAW& data) {
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// The path of an entry of a directory: the directory, the platform's separator, the name.
std::wstring PathBelow(std::wstring_view directory, std::wstring_view name);

// True for a symbolic link (on Windows any reparse point: a link or a junction), which a walk never
// enters and which holds no data of its own.
inline bool IsLink(const Platform::WIN32_FIND_DATAW& data) {
    return (data.dwFileAttributes & Platform::FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// True for an entry that a walk enters: a directory that is not a reparse point.
inline bool IsDirectoryToEnter(const Platform::WIN32_FIND_DATAW& data) {
    return (data.dwFileAttributes & Platform::FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (data.dwFileAttributes & Platform::FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Walks a tree depth first, in listing order: a subdirectory is entered the moment it is met, so
// everything below it comes before the entries that follow it. Each subdirectory is opened
// relative to the directory it was listed in and never through a symbolic link or a junction:
// those are entries of their own size, never entered, even when one replaced a subdirectory after
// it was listed (opening it then fails and is reported). Only the start directory is opened by its
// path, which may be a link.
//
// The walk keeps the listing of every directory on its current path open, holding its directory
// so that the next subdirectory can be opened relative to it. When more are held than the
// platform allows for one walk, a quarter of them let go of their directories, chosen so that
// those still held form a ladder ever sparser towards the top, and a directory that needs its own
// again later is opened once more from the nearest one still held. A chain of directories is read
// in time linear in its depth, a tree that branches at every level of a deep path in a small
// multiple of that (given a few dozen descriptors), always with a bounded number of them.
//
// A walk is used by one thread; walks on several threads may start below one listing.
class TFileFinder {
  public:
    enum class TStep {
        EnterDirectory,  // a directory is entered: the start directory, then each subdirectory
        Entry,           // an entry that is not a directory to enter: Data() is its record
        CannotRead,      // something could not be read: FailedPath() and Error() say what and why
        LeaveDirectory,  // the listing of the directory last entered and not yet left is over
        End,             // the walk is over; so is every later step
    };

    TFileFinder() = default;
    ~TFileFinder();
    TFileFinder(const TFileFinder&) = delete;
    TFileFinder& operator=(const TFileFinder&) = delete;

    // Starts a walk of the directory at path (never empty). Subdirectories are entered when
    // enterSubdirectories is set; otherwise they are passed over without a step.
    void Start(const std::wstring& path, bool enterSubdirectories = true);

    // Starts a walk of the subdirectory `name` of the directory that the open listing `parent`
    // lists, whose path is parentPath. parent must hold its directory and stay open until the walk
    // is over; it is only read, so walks on several threads may start below it.
    void StartBelow(Platform::HANDLE parent, const std::wstring& parentPath, std::wstring_view name,
                    bool enterSubdirectories = true);

    // The next step. Steps nest: every EnterDirectory is matched by one LeaveDirectory, also for a
    // directory that could not be opened (it is entered, CannotRead follows, then it is left).
    // CannotRead also stands for an entry that could not be looked up (it has no other step) and
    // for a listing cut short (before its LeaveDirectory).
    TStep Next();

    // Ends the walk at once, closing every listing.
    void Close();

    // The name of the directory entered (the start directory's: its last path component), or of
    // the entry, or of the entry that could not be looked up; valid until the next step.
    std::wstring_view Name() const { return CurrentName; }
    // The listing's record of the entry at an Entry step.
    const Platform::WIN32_FIND_DATAW& Data() const { return Record; }
    // At a CannotRead step: the path of what could not be read, and the system's code for why.
    std::wstring FailedPath() const;
    Platform::DWORD Error() const { return FailureCode; }
    // The path of the directory being read: the start path, then the names below it, each after a
    // platform separator.
    const std::wstring& Path() const { return DirectoryPath; }
    // How many directories are entered and not yet left.
    std::size_t Depth() const { return Levels.size(); }

  private:
    struct TLevel {
        Platform::HANDLE Handle;  // INVALID_HANDLE_VALUE once the listing failed or has ended
        std::size_t AddedLength;  // characters this level added to DirectoryPath
        bool Holds;               // the listing holds its directory
    };

    void Begin(bool enterSubdirectories);
    void PushLevel(Platform::HANDLE handle, std::size_t addedLength);
    TStep EnterSubdirectory();
    bool HoldTop();
    void ReleaseSome();
    void CloseTop();

    std::vector<TLevel> Levels;
    std::vector<std::size_t> Held;  // the levels that hold their directories, shallowest first
    std::vector<std::pair<int, std::size_t>>
        Ranking;  // the held levels by worth, to let go of some
    std::size_t HeldLimit = 0;
    std::wstring DirectoryPath;
    std::wstring NameBuffer;  // the name of the directory entered
    std::wstring_view CurrentName;
    Platform::WIN32_FIND_DATAW Record{};
    bool HaveRecord = false;  // Record holds the top level's next entry, not yet stepped over
    bool EnterSubdirectories = true;
    bool StartPending = false;    // the start directory's EnterDirectory is still to come
    bool FailurePending = false;  // the last directory entered could not be opened: report it
    bool FailureIsEntry = false;  // the failure is an entry's, not a directory's
    Platform::DWORD FailureCode = 0;
};

}  // namespace Kvetra
