// The names items take at the root of a disc: their own, or a distinct one when an item of an
// earlier directory has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Support/TestSupport.h"
#include "lists/DiscNames.h"

namespace {

using Vantorel::TDiscNames;
using Vantorel::TItem;
using VantorelTest::Utf8;

// An item of the directory at position `directory` (from 0) of `count`, as item collection makes
// it.
TItem Item(const std::wstring& name, std::uint32_t directory) {
    const std::wstring prefix = std::to_wstring(directory + 1) + L"\\";
    return TItem{prefix + name, 1, directory, static_cast<std::uint32_t>(prefix.size())};
}

std::vector<std::string> NamesOf(const std::vector<TItem>& items) {
    const TDiscNames names(items);
    std::vector<std::string> shown;
    for (const TItem& item : items) {
        shown.push_back(Utf8(names.NameOf(item)));
    }
    return shown;
}

TEST(DiscNames, TheEarliestDirectoryKeepsANameTheOthersAddTheirNumber) {
    const std::vector<TItem> items = {
        Item(L"Music", 0),     Item(L"Film.mkv", 0),   Item(L"Music", 1),
        Item(L"Film.mkv", 2),  Item(L"a.tar.gz", 0),   Item(L"a.tar.gz", 1),
        Item(L".config", 0),   Item(L".config", 1),    Item(L"Notes.", 0),
        Item(L"Notes.", 1),    Item(L"v1.2 final", 0), Item(L"v1.2 final", 1),
        Item(L"Фильм.avi", 0), Item(L"Фильм.avi", 3),  Item(L"Only here", 2),
    };
    EXPECT_EQ(NamesOf(items),
              (std::vector<std::string>{"Music", "Film.mkv", "Music (2)", "Film (3).mkv",
                                        "a.tar.gz", "a.tar (2).gz", ".config", ".config (2)",
                                        "Notes.", "Notes. (2)", "v1.2 final", "v1.2 final (2)",
                                        "Фильм.avi", "Фильм (4).avi", "Only here"}));
}

// A name already in use, or given to another item, is never given again; the names do not depend
// on the order of the list.
TEST(DiscNames, NamesNeverCollideWhateverTheOrder) {
    std::vector<TItem> items = {
        Item(L"Music", 1),     Item(L"Music (2)", 0), Item(L"Music", 0),
        Item(L"Music", 2),     Item(L"Music (2)", 1), Item(L"Music", 3),
        Item(L"Music (3)", 2), Item(L"x", 0),         Item(L"x", 0),  // one directory twice
    };
    items.back().Directory = 4;
    std::vector<std::string> names = NamesOf(items);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Music (2-2)", "Music (2)", "Music", "Music (3-2)",
                                        "Music (2) (2)", "Music (4)", "Music (3)", "x", "x (5)"}));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());

    std::vector<TItem> reversed(items.rbegin(), items.rend());
    std::vector<std::string> again = NamesOf(reversed);
    std::reverse(again.begin(), again.end());
    EXPECT_EQ(again, NamesOf(items));
}

// Names that differ only in letter case are one name to a reader that ignores case (Joliet on
// Windows): the first, by directory and then by name, keeps it, the others are numbered like any
// other clash. Letters of the Latin, Greek and Cyrillic alphabets count.
TEST(DiscNames, NamesThatDifferOnlyInLetterCaseClashToo) {
    const std::vector<TItem> items = {
        Item(L"Film.mkv", 0), Item(L"FILM.MKV", 1), Item(L"film.mkv", 0), Item(L"ФИЛЬМ", 0),
        Item(L"фильм", 2),    Item(L"Ærø", 0),      Item(L"æRØ", 1),      Item(L"Straße", 0),
        Item(L"STRASSE", 1),  Item(L"Łódź", 0),     Item(L"łÓDŹ", 1),
    };
    EXPECT_EQ(NamesOf(items), (std::vector<std::string>{"Film.mkv", "FILM (2).MKV", "film (1).mkv",
                                                        "ФИЛЬМ", "фильм (3)", "Ærø", "æRØ (2)",
                                                        "Straße", "STRASSE", "Łódź", "łÓDŹ (2)"}));
    EXPECT_EQ(Vantorel::FoldedCase(L"ЁЖЏ ΑΩ ĲŸ Ǆ"), L"ёжџ αω ĳÿ Ǆ");
}

// A name on the disc keeps at most 255 bytes: when the number would make it longer, characters go
// from before the number (whole ones: a character of several bytes is never cut), never from the
// number or the extension. A name too long on its own is shortened the same way.
TEST(DiscNames, NamesStayWithinWhatADiscKeeps) {
    const std::wstring longest = std::wstring(251, L'n') + L".mkv";   // 255 bytes
    const std::wstring cyrillic = std::wstring(125, L'ж') + L".avi";  // 254 bytes
    const std::wstring tooLong = std::wstring(130, L'ж');             // 260 bytes
    const std::vector<TItem> items = {Item(longest, 0), Item(longest, 1), Item(cyrillic, 0),
                                      Item(cyrillic, 1), Item(tooLong, 0)};
    const std::vector<std::string> names = NamesOf(items);
    EXPECT_EQ(names,
              (std::vector<std::string>{Utf8(longest), std::string(247, 'n') + " (2).mkv",
                                        Utf8(cyrillic), Utf8(std::wstring(123, L'ж')) + " (2).avi",
                                        Utf8(std::wstring(125, L'ж')) + " (1)"}));
    for (const std::string& name : names) {
        EXPECT_LE(name.size(), TDiscNames::kMostNameBytes) << name;
    }
}

}  // namespace
