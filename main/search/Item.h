// One candidate for the medium, and a combination of candidates as the search holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorel {

// An item's name as the reports show it: the prefix of the directory it was read from, then the
// entry's own name. A collection may hold a million items, so the name takes one allocation of
// exactly its length and a terminating zero, and a pointer in the item. A name holds no zero
// character (no file name does).
class TItemName {
  public:
    TItemName() = default;
    TItemName(std::wstring_view prefix, std::wstring_view name);
    TItemName(std::wstring_view text) : TItemName(std::wstring_view(), text) {}
    TItemName(const std::wstring& text) : TItemName(std::wstring_view(text)) {}
    TItemName(const wchar_t* text) : TItemName(std::wstring_view(text)) {}
    TItemName(const TItemName& other) : TItemName(other.View()) {}
    TItemName(TItemName&&) noexcept = default;
    TItemName& operator=(const TItemName& other);
    TItemName& operator=(TItemName&&) noexcept = default;
    ~TItemName() = default;

    std::wstring_view View() const {
        return Text ? std::wstring_view(Text.get()) : std::wstring_view();
    }
    operator std::wstring_view() const { return View(); }

    // One overload for each kind of text, so that no comparison has to choose between conversions.
    friend bool operator==(const TItemName& a, std::wstring_view b) { return a.View() == b; }
    friend bool operator==(const TItemName& a, const wchar_t* b) { return a.View() == b; }
    friend bool operator==(const TItemName& a, const std::wstring& b) { return a.View() == b; }
    friend bool operator==(const TItemName& a, const TItemName& b) { return a.View() == b.View(); }

  private:
    std::unique_ptr<wchar_t[]> Text;  // zero-terminated; null for the empty name
};

struct TItem {
    TItemName Name;               // the directory's prefix, then the entry's own name
    std::int64_t Size = 0;        // bytes, never negative; a directory's is the total of its files
    std::uint32_t Directory = 0;  // the position, from 0, of the directory it was read from
    std::uint32_t PrefixLength : 31 = 0;  // code units of Name that are the directory's prefix
    std::uint32_t Folder : 1 = 0;         // a folder (which can be divided into its entries)
};

// The entry's own name: its name within the directory it was read from; for a piece of a divided
// folder, its path below that directory ("Photos/2019/Jan", the platform's separator between).
inline std::wstring_view EntryName(const TItem& item) {
    return item.Name.View().substr(item.PrefixLength);
}

// A combination of items: their positions in the item list, in increasing order. The search keeps
// one for the path it is on and extends and shortens it at the end only, so names are never
// copied.
using TSelection = std::vector<std::size_t>;

}  // namespace Vantorel
