// The result of a run as one JSON document on standard output (--json), for scripts and front
// ends: the volume, every medium with its items (path, size), what is left unused, the bound of a
// plan of several media, and what was left out and why. Everything meant for people is then left
// out of standard output; an error is a document of its own.
//
// Paths are text, but a file name need not be: a path that is not valid UTF-8 shows in "path"
// with U+FFFD for each byte that is not, and comes whole, byte for byte, in "path_bytes" (base64,
// RFC 4648), so that a script can name the file exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Exclusions.h"
#include "collection/ItemCollection.h"
#include "collection/Media.h"
#include "search/Item.h"

namespace Vantorel {

// What the document says of a run.
struct TJsonRun {
    std::int64_t Volume = 0;
    const TMediumType* Medium = nullptr;  // the medium named as the volume, if one was
    bool Iso = false;                     // sizes as a mastered disc holds them
    std::int64_t Room = 0;                // what the items may fill of each medium
    std::uint64_t Unreadable = 0;         // directories and entries that could not be read
    std::optional<TExcluded> Excluded;    // with --exclude-from
    std::vector<TDividedFolder> Divided;  // folders larger than a medium, divided
    bool Span = false;                    // several media
    // True when the work ended on its own: one medium's best fill, or the final plan; false when
    // a stop request ended it early.
    bool Complete = true;
    std::vector<TSelection> Media;  // positions in the items, each medium's
    std::size_t LowerBound = 0;     // several media: no plan uses fewer
};

// The document, with a final line end. items are the sorted list the media's positions refer to;
// directories are as typed, indexed by an item's Directory. An item larger than Room is left out
// as too large.
std::string JsonDocument(const TJsonRun& run, const std::vector<TItem>& items,
                         const std::vector<std::wstring>& directories);

// The document of a run that failed: the message (wide), and where it was raised when known.
std::string JsonError(std::wstring_view message, std::string_view sourceFile = {},
                      int sourceLine = 0);

}  // namespace Vantorel
