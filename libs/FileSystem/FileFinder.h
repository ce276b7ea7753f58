// The directory walker: every file at any depth below a start directory, one at a time, and the
// total size of a directory's files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileSystem/TreeWalk.h"
#include "Platform/FileFind.h"

namespace Kvetra {

// Hands out the files below a start directory, depth first, in listing order: a subdirectory is
// entered when it is met, so the files below it come before the entries that follow it. Only files
// are handed out, never directories; "files" are all entries that are not directories to enter,
// symbolic links (and on Windows junctions) among them, which are never followed. The walk is a
// TTreeWalk: its memory grows with the depth of the tree, not with the number of files, and a deep
// tree costs time in proportion to its size. Nothing that cannot be read is reported: a directory
// that cannot be listed contributes no files, an entry that cannot be looked up is left out, and
// the walk goes on with its siblings (TTreeWalk tells about both, for those who report them).
class TFileFinder {
  public:
    // Ready to walk startPath, every file accepted, subdirectories entered.
    explicit TFileFinder(const std::wstring& startPath);
    TFileFinder(const TFileFinder&) = delete;
    TFileFinder& operator=(const TFileFinder&) = delete;

    // Starts a fresh walk of startPath (never empty). A file is accepted when extensions is empty,
    // or when its extension (what follows the last '.' of its name; the whole name when it has
    // none) equals one of them, case included. Subdirectories are entered when recursive is set.
    void Reset(const std::wstring& startPath, const std::vector<std::wstring>& extensions,
               bool recursive);

    // Moves to the next accepted file and returns true, or returns false when the walk is over
    // (and again on every later call). After true, CurrentDir (ending in a separator) followed by
    // CurrentName is the file's path, and CurrentData is the listing's record of it; they hold
    // until the next call of Next, Reset or Close.
    bool Next();

    // Ends the walk at once: closes every open listing and empties the walker.
    void Close();

    const std::wstring& CurrentName() const { return Name; }
    const std::wstring& CurrentDir() const { return Directory; }
    const Platform::WIN32_FIND_DATAW& CurrentData() const { return Walk.Data(); }

  private:
    TTreeWalk Walk;
    std::wstring Name;       // of the file the walker is on
    std::wstring Directory;  // of the directory being read, ending in a separator; empty when over
    std::vector<std::size_t> EnteredAt;    // the length of Directory before each subdirectory
    std::vector<std::wstring> Extensions;  // sorted; empty accepts every file

    bool IsAccepted(std::wstring_view name) const;
};

// The total size in bytes of every file below path, at any depth; 0 when nothing can be read.
// Symbolic links (and on Windows junctions) count with their own size and are not followed. A
// total beyond the range of 64 bits is given as the largest 64-bit value.
std::uint64_t GetDirectorySize(const std::wstring& path);

}  // namespace Kvetra
