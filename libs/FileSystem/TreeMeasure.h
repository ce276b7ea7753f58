// What a walk of a directory tree tells the code that sizes it.
//
// Sizing a folder is more than adding up its files once the size that counts is what the folder
// takes on a disc: every directory then costs its own records and blocks. The walker therefore
// tells a measure about every directory it enters and leaves, and every other entry it meets, so
// that one walk serves every way of counting.
#pragma once

#include <cstdint>
#include <string_view>

namespace Kvetra {

// Receives one walk, depth first: EnterDirectory for the start directory and for each
// subdirectory the moment it is met, Link for each symbolic link and Entry for every other entry
// that is not a directory (files, devices and the like with the size the system gives them),
// LeaveDirectory when a
// directory's listing is over. Calls nest: every EnterDirectory is matched by one LeaveDirectory,
// also for a directory that could not be listed (it simply has no entries). Names are the
// entries' own, without a path; the start directory's name is its last path component. A measure
// is used by one thread at a time.
class TTreeMeasure {
  public:
    virtual ~TTreeMeasure() = default;
    virtual void EnterDirectory(std::wstring_view name) = 0;
    virtual void Entry(std::wstring_view name, std::uint64_t bytes) = 0;
    // An entry that is a symbolic link (on Windows any reparse point) of `bytes` bytes, the length
    // of what it points to: it holds no data of its own. Counted as an entry of its size unless a
    // measure knows better.
    virtual void Link(std::wstring_view name, std::uint64_t bytes) { Entry(name, bytes); }
    virtual void LeaveDirectory() = 0;
    // The size of what was walked so far, saturating at 2^64 - 1.
    virtual std::uint64_t Total() const = 0;
};

}  // namespace Kvetra
