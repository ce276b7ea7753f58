#include "DiscNames.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace Vantorel {
namespace {

// Where a mark goes in a name: before a short extension ("Film" | ".mkv"), else at the end. A
// leading dot is no extension (".config").
std::size_t MarkPosition(std::wstring_view name) {
    const std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos || dot == 0 || name.size() - dot - 1 > 8 ||
        dot + 1 == name.size()) {
        return name.size();
    }
    const std::wstring_view extension = name.substr(dot + 1);
    const bool plain = std::all_of(extension.begin(), extension.end(), [](wchar_t c) {
        return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    });
    return plain ? dot : name.size();
}

std::wstring Marked(std::wstring_view name, const std::wstring& mark) {
    const std::size_t at = MarkPosition(name);
    return std::wstring(name.substr(0, at)) + L" (" + mark + L")" + std::wstring(name.substr(at));
}

}  // namespace

TDiscNames::TDiscNames(const std::vector<TItem>& items) {
    // The earliest directory of each name; the views stay valid while this constructor runs.
    std::unordered_map<std::wstring_view, std::uint32_t> first;
    first.reserve(items.size());
    for (const TItem& item : items) {
        const auto [found, inserted] = first.emplace(EntryName(item), item.Directory);
        if (!inserted) {
            found->second = std::min(found->second, item.Directory);
        }
    }
    // The items to rename, in a fixed order (directory, then name), so that the names do not
    // depend on the order of the list.
    std::vector<const TItem*> losers;
    for (const TItem& item : items) {
        if (first.at(EntryName(item)) != item.Directory) {
            losers.push_back(&item);
        }
    }
    std::sort(losers.begin(), losers.end(), [](const TItem* a, const TItem* b) {
        return std::pair(a->Directory, EntryName(*a)) < std::pair(b->Directory, EntryName(*b));
    });
    std::set<std::wstring> given;
    for (const TItem* item : losers) {
        const std::wstring number = std::to_wstring(item->Directory + 1);
        std::wstring name = Marked(EntryName(*item), number);
        for (unsigned k = 2; first.count(name) != 0 || given.count(name) != 0; ++k) {
            name = Marked(EntryName(*item), number + L"-" + std::to_wstring(k));
        }
        given.insert(name);
        Renames.emplace(std::pair(item->Directory, std::wstring(EntryName(*item))), name);
    }
}

std::wstring TDiscNames::NameOf(const TItem& item) const {
    const auto found = Renames.find(std::pair(item.Directory, std::wstring(EntryName(item))));
    return found != Renames.end() ? found->second : std::wstring(EntryName(item));
}

bool TDiscNames::Renamed(const TItem& item) const {
    return Renames.count(std::pair(item.Directory, std::wstring(EntryName(item)))) != 0;
}

}  // namespace Vantorel
