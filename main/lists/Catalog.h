// A catalog of what each medium holds, kept across runs, so that years later `grep` tells which
// disc holds a file, and the next run can leave out what is already written (--exclude-from).
//
// The catalog is plain text, one line per item of a medium, the fields separated by tabs:
//   the run's local date and time ("2026-12-13 14:03:27"), the medium's number in that run (from
//   1), the volume in bytes, the item's size in bytes, the item's path (as a list of lines gives
//   it, with a tab, a line feed and a backslash written "\t", "\n" and "\\").
// Its first line is a header that starts with "# vantorel catalog"; lines that start with '#'
// are comments. A run appends its lines when it has its final answer; the file is replaced whole
// with the old content and the new lines, so a reader never finds half a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/OutputFile.h"
#include "search/Item.h"

namespace Vantorel {

// Whether a line is a catalog's header.
bool IsCatalogHeader(std::string_view line);

// The path (its bytes, as a list holds them) of a catalog line; nothing for the header, a comment
// or a line that is no entry.
std::optional<std::string> CatalogPath(std::string_view line);

class TCatalog {
  public:
    // path: the catalog. directories: as the user typed them; an item's Directory indexes them.
    TCatalog(const std::wstring& path, const std::vector<std::wstring>& directories);

    // Before reading, as a list's Check: raises TAplThrowException when the catalog could not be
    // written where it is, or lies inside one of the directories being read.
    void Check() const;

    // Appends the lines of the media: each the positions in items of what it holds. Raises
    // TAplThrowException when the catalog cannot be read or written.
    void Append(const std::vector<TSelection>& media, std::int64_t volume,
                const std::vector<TItem>& items) const;

  private:
    std::wstring Path;
    const std::vector<std::wstring>& Directories;
    Kvetra::Platform::TOutputFile File;
};

}  // namespace Vantorel
