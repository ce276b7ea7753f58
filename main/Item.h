// One candidate for the medium, and a combination of candidates as the search holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorel {

struct TItem {
    std::wstring Name;            // the directory's prefix, then the entry's own name
    std::int64_t Size = 0;        // bytes, never negative; a directory's is the total of its files
    std::uint32_t Directory = 0;  // the position, from 0, of the directory it was read from
    std::uint32_t PrefixLength = 0;  // code units of Name that are the directory's prefix
};

// The entry's own name: its name within the directory it was read from.
inline std::wstring_view EntryName(const TItem& item) {
    return std::wstring_view(item.Name).substr(item.PrefixLength);
}

// A combination of items: their positions in the item list, in increasing order. The search keeps
// one for the path it is on and extends and shortens it at the end only, so names are never
// copied.
using TSelection = std::vector<std::size_t>;

}  // namespace Vantorel
