// The names the items take at the root of a disc made from a graft-point list.
//
// Every item goes to the root under its own name, but names can clash there: items of several
// directories may share a name (the same directory given twice, or "Music" in two of them), and
// names that differ only in letter case ("Film.mkv", "FILM.MKV") are one name to the Joliet
// readers of Windows, which ignore case. A name also has to stay within the 255 bytes that a disc
// keeps of it; a longer one would be cut and marked by the mastering program.
//
// Items are taken in a fixed order: by directory, then by name. The first of each name (letter
// case aside) keeps it, if it fits. Each other one gets its directory's number added before its
// extension: "Film.mkv" from the second directory becomes "Film (2).mkv", a folder "Music" becomes
// "Music (2)". Should that name be taken too, "(2-2)", "(2-3)" and so on follow. When a name with
// its mark is longer than 255 bytes, the part before the mark is shortened, by whole characters,
// until it fits; the mark and the extension stay. The names depend only on the items, not on which
// are chosen, so every list of a run, and the sizes counted for the disc, agree.
//
// The pieces of a divided folder go to the same path on the disc as below their directory
// ("Photos/2019/Jan"), so that the disc holds the same tree; what is named is their folder at the
// top, which they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/Item.h"

namespace Vantorel {

class TDiscNames {
  public:
    // The most bytes (UTF-8, as the list carries it) of a name on the disc.
    static constexpr std::size_t kMostNameBytes = 255;

    // Works out the names of all the items, in any order. Keeps only the names that differ from
    // the items' own.
    explicit TDiscNames(const std::vector<TItem>& items);

    // The item's name on the disc: for a piece of a divided folder, its path there, the folders
    // separated by '/'.
    std::wstring NameOf(const TItem& item) const;

    // Whether the item's name on the disc (for a piece, its folder's at the top) differs from its
    // own.
    bool Renamed(const TItem& item) const;

  private:
    // Directory and own name of each renamed item, and its name on the disc.
    std::map<std::pair<std::uint32_t, std::wstring>, std::wstring> Renames;
};

// The name as a case-insensitive reader compares it: letters of the Latin, Greek and Cyrillic
// alphabets folded to one case.
std::wstring FoldedCase(std::wstring_view name);

}  // namespace Vantorel
