// The names the items take at the root of a disc made from a graft-point list.
//
// Every item goes to the root under its own name, but items of several directories may share a
// name (the same directory given twice, or "Music" in two of them), and on a disc a later one
// would replace or merge into the earlier one. The item of the earliest directory keeps the name;
// each other one gets its directory's number added before its extension: "Film.mkv" from the
// second directory becomes "Film (2).mkv", a folder "Music" becomes "Music (2)". Should that name
// be taken too, "(2-2)", "(2-3)" and so on follow. The names depend only on the items, not on which
// are chosen, so every list of a run, and the sizes counted for the disc, agree.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Item.h"

namespace Vantorel {

class TDiscNames {
  public:
    // Works out the names of all the items, in any order. Keeps only the names that differ from
    // the items' own.
    explicit TDiscNames(const std::vector<TItem>& items);

    // The item's name on the disc.
    std::wstring NameOf(const TItem& item) const;

    // Whether the item's name on the disc differs from its own.
    bool Renamed(const TItem& item) const;

  private:
    // Directory and own name of each renamed item, and its name on the disc.
    std::map<std::pair<std::uint32_t, std::wstring>, std::wstring> Renames;
};

}  // namespace Vantorel
