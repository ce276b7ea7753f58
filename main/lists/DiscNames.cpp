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

namespace {

// The first component of an item's entry name: the entry itself, or for a piece of a divided
// folder the folder at the top; and the rest, from the separator on.
std::pair<std::wstring_view, std::wstring_view> TopAndRest(const TItem& item) {
    const std::wstring_view name = EntryName(item);
    const std::size_t separator = name.find(Kvetra::Platform::kPathSeparator);
    if (separator == std::wstring_view::npos) {
        return {name, {}};
    }
    return {name.substr(0, separator), name.substr(separator)};
}

}  // namespace

TDiscNames::TDiscNames(const std::vector<TItem>& items) {
    // One name per top entry of each directory (the pieces of a divided folder share their
    // folder's), in a fixed order, so that the names do not depend on the order of the list.
    std::vector<std::pair<std::uint32_t, std::wstring_view>> tops;
    tops.reserve(items.size());
    for (const TItem& item : items) {
        tops.emplace_back(item.Directory, TopAndRest(item).first);
    }
    std::sort(tops.begin(), tops.end());
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    // Every name that stays as it is, first: a mark must not make a name that another item has.
    std::unordered_set<std::wstring> taken;
    std::vector<std::pair<std::uint32_t, std::wstring_view>> others;
    for (const auto& top : tops) {
        if (BytesOf(top.second) > kMostNameBytes || !taken.insert(FoldedCase(top.second)).second) {
            others.push_back(top);
        }
    }
    for (const auto& [directory, top] : others) {
        const std::wstring number = std::to_wstring(directory + 1);
        std::wstring name = Marked(top, number);
        for (unsigned k = 2; taken.count(FoldedCase(name)) != 0; ++k) {
            name = Marked(top, number + L"-" + std::to_wstring(k));
        }
        taken.insert(FoldedCase(name));
        Renames.emplace(std::pair(directory, std::wstring(top)), name);
    }
}

std::wstring TDiscNames::NameOf(const TItem& item) const {
    const auto [top, rest] = TopAndRest(item);
    const auto found = Renames.find(std::pair(item.Directory, std::wstring(top)));
    std::wstring name = found != Renames.end() ? found->second : std::wstring(top);
    // On the disc, folders are separated by '/' whatever the platform.
    for (const wchar_t c : rest) {
        name += c == Kvetra::Platform::kPathSeparator ? L'/' : c;
    }
    return name;
}

bool TDiscNames::Renamed(const TItem& item) const {
    return Renames.count(std::pair(item.Directory, std::wstring(TopAndRest(item).first))) != 0;
}

}  // namespace Vantorel
