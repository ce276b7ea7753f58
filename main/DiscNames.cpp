#include "DiscNames.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "Platform/Paths.h"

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

std::size_t BytesOf(std::wstring_view name) {
    return Kvetra::Platform::PathToListBytes(name).size();
}

// The name with the mark before its extension, the part before the mark shortened by whole
// characters (a surrogate pair is one) until the whole fits in kMostNameBytes.
std::wstring Marked(std::wstring_view name, const std::wstring& mark) {
    const std::size_t at = MarkPosition(name);
    std::wstring stem(name.substr(0, at));
    const std::wstring rest = L" (" + mark + L")" + std::wstring(name.substr(at));
    while (!stem.empty() && BytesOf(stem) + BytesOf(rest) > TDiscNames::kMostNameBytes) {
        const bool pair = stem.size() >= 2 && stem.back() >= 0xDC00 && stem.back() <= 0xDFFF &&
                          stem[stem.size() - 2] >= 0xD800 && stem[stem.size() - 2] <= 0xDBFF;
        stem.resize(stem.size() - (pair ? 2 : 1));
    }
    return stem + rest;
}

wchar_t FoldedLetter(wchar_t c) {
    if ((c >= L'A' && c <= L'Z') || (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) ||
        (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) || (c >= 0x0410 && c <= 0x042F)) {
        return static_cast<wchar_t>(c + 0x20);  // ASCII, Latin-1, Greek, basic Cyrillic
    }
    if (c >= 0x0400 && c <= 0x040F) {
        return static_cast<wchar_t>(c + 0x50);  // Ѐ..Џ
    }
    // Latin Extended-A and the further Cyrillic letters come in pairs, capital first; the Latin
    // ones from U+0139 to U+0148 and from U+0179 pair the other way round.
    const bool pairedEven = (c >= 0x0100 && c <= 0x012F) || (c >= 0x0132 && c <= 0x0137) ||
                            (c >= 0x014A && c <= 0x0177) || (c >= 0x0460 && c <= 0x0481) ||
                            (c >= 0x048A && c <= 0x04BF) || (c >= 0x04D0 && c <= 0x052F);
    const bool pairedOdd = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E) ||
                           (c >= 0x04C1 && c <= 0x04CE);
    if ((pairedEven && c % 2 == 0) || (pairedOdd && c % 2 == 1)) {
        return static_cast<wchar_t>(c + 1);
    }
    if (c == 0x0178) {
        return 0x00FF;  // Ÿ
    }
    return c;
}

}  // namespace

std::wstring FoldedCase(std::wstring_view name) {
    std::wstring folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldedLetter);
    return folded;
}

TDiscNames::TDiscNames(const std::vector<TItem>& items) {
    // A fixed order, so that the names do not depend on the order of the list.
    std::vector<const TItem*> ordered;
    ordered.reserve(items.size());
    for (const TItem& item : items) {
        ordered.push_back(&item);
    }
    std::sort(ordered.begin(), ordered.end(), [](const TItem* a, const TItem* b) {
        return std::pair(a->Directory, EntryName(*a)) < std::pair(b->Directory, EntryName(*b));
    });
    // Every name that stays as it is, first: a mark must not make a name that another item has.
    std::unordered_set<std::wstring> taken;
    std::vector<const TItem*> others;
    for (const TItem* item : ordered) {
        const std::wstring_view name = EntryName(*item);
        if (BytesOf(name) > kMostNameBytes || !taken.insert(FoldedCase(name)).second) {
            others.push_back(item);
        }
    }
    for (const TItem* item : others) {
        const std::wstring number = std::to_wstring(item->Directory + 1);
        std::wstring name = Marked(EntryName(*item), number);
        for (unsigned k = 2; taken.count(FoldedCase(name)) != 0; ++k) {
            name = Marked(EntryName(*item), number + L"-" + std::to_wstring(k));
        }
        taken.insert(FoldedCase(name));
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
