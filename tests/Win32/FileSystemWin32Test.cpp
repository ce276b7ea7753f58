// Reading directories on Windows: listings through the system's find operations, the walker and
// item collection on top of them, and paths longer than MAX_PATH. The listing order is the
// system's, so the tests compare sets, or trees whose order cannot matter.
//
// The system's headers are not included: their macros would replace the names of the program's
// own listing record and constants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "FileSystem/FileFinder.h"
#include "Platform/ExtendedPathWin32.h"
#include "Platform/FileFind.h"
#include "Platform/SystemError.h"
#include "Support/TestSupport.h"
#include "collection/ItemCollection.h"

namespace {

namespace Platform = Kvetra::Platform;
using VantorelTest::TTempDir;
using VantorelTest::Utf8;
using VantorelTest::Wide;

constexpr std::size_t kMaxPath = 260;

// Each entry of a listing as "name|<dir>|size" or "name|size", sorted.
// The items from position `from` on as "name=size", sorted: the listing order is the file
// system's.
std::vector<std::string> ItemsSorted(const std::vector<Vantorel::TItem>& items, std::size_t from) {
    std::vector<std::string> flat;
    for (std::size_t i = from; i < items.size(); ++i) {
        flat.push_back(Utf8(std::wstring(items[i].Name)) + "=" + std::to_string(items[i].Size));
    }
    std::sort(flat.begin(), flat.end());
    return flat;
}

std::vector<std::string> ListSorted(const std::wstring& directory) {
    std::vector<std::string> entries;
    Platform::WIN32_FIND_DATAW data{};
    const std::wstring pattern = directory + L"\\*";
    const Platform::HANDLE handle = Platform::FindFirstFileW(pattern.c_str(), &data);
    if (handle == Platform::INVALID_HANDLE_VALUE) {
        return entries;
    }
    do {
        const bool isDirectory = (data.dwFileAttributes & Platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool isLink = (data.dwFileAttributes & Platform::FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entries.push_back(Utf8(data.cFileName) + (isDirectory ? "|<dir>" : "") +
                          (isLink ? "|<link>" : "") + "|" +
                          std::to_string(Kvetra::EntrySize(data)));
    } while (Platform::FindNextFileW(handle, &data) != 0);
    EXPECT_EQ(Platform::GetLastError(), 0u) << "the listing ended normally";
    EXPECT_EQ(Platform::FindNextFileW(handle, &data), 0) << "a finished listing stays finished";
    EXPECT_NE(Platform::FindClose(handle), 0);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Creates below root a chain of directories named `name` until the chain's absolute path is longer
// than minimumLength, with a file "bottom" of fileSize bytes at its end, through extended-length
// paths (which every Windows version takes). Returns the chain's absolute path.
std::wstring MakeDeepChain(const std::wstring& root, const std::wstring& name,
                           std::size_t minimumLength, long long fileSize) {
    std::wstring path = root;
    while (path.size() <= minimumLength) {
        path += L"\\" + name;
        std::filesystem::create_directory(L"\\\\?\\" + path);
    }
    const std::filesystem::path bottom = L"\\\\?\\" + path + L"\\bottom";
    std::ofstream(bottom).close();
    std::filesystem::resize_file(bottom, static_cast<std::uintmax_t>(fileSize));
    return path;
}

// Removes what MakeDeepChain made (the temporary tree's own removal may not reach that deep).
void RemoveDeepChain(const std::wstring& chain) {
    std::error_code ignored;
    std::filesystem::remove_all(L"\\\\?\\" + chain, ignored);
}

std::wstring CurrentDirectory() {
    return std::filesystem::current_path().wstring();
}

struct TExtendedCase {
    std::wstring Path;
    std::wstring Expected;
};

TEST(ExtendedLengthPath, OnlyPathsOfMaxPathOrMoreChangeForm) {
    const std::wstring name(100, L'n');
    const std::wstring cwd = CurrentDirectory();
    ASSERT_FALSE(cwd.empty());
    const std::wstring cwdSlash = cwd.back() == L'\\' ? cwd : cwd + L"\\";
    const std::wstring longRelative = name + L"\\" + name + L"\\" + name + L"\\*";
    const std::wstring shortPath = L"C:\\" + name + L"\\*";
    const std::vector<TExtendedCase> cases = {
        {L"", L""},
        {shortPath, shortPath},
        {L"relative\\*", L"relative\\*"},
        {std::wstring(kMaxPath - 1, L'a'), std::wstring(kMaxPath - 1, L'a')},
        {L"C:\\" + longRelative, L"\\\\?\\C:\\" + longRelative},
        {longRelative, L"\\\\?\\" + cwdSlash + longRelative},
        // Forward slashes, "." and ".." are resolved: the extended form takes none of them.
        {L"C:/" + name + L"/./x/../" + name + L"/" + name + L"/*",
         L"\\\\?\\C:\\" + name + L"\\" + name + L"\\" + name + L"\\*"},
        {L"\\\\server\\share\\" + longRelative, L"\\\\?\\UNC\\server\\share\\" + longRelative},
        {L"\\\\?\\C:\\" + longRelative, L"\\\\?\\C:\\" + longRelative},
    };
    for (const TExtendedCase& c : cases) {
        EXPECT_EQ(Platform::ExtendedLengthPath(c.Path), c.Expected) << Utf8(c.Path);
    }
}

TEST(FileFindWin32, ListsEveryEntryWithItsKindAndBothSizeWords) {
    TTempDir tree;
    tree.MakeFile("a", 0);
    tree.MakeFile("Фильм.mkv", 7);
    tree.MakeFile("\u97F3\u697D.flac", 5);
    tree.MakeFile("huge", 5LL << 30);
    tree.MakeDir("sub/inner");
    const std::vector<std::string> expected = {
        ".|<dir>|0",   "..|<dir>|0",          "a|0", "huge|5368709120", "sub|<dir>|0",
        "Фильм.mkv|7", "\u97F3\u697D.flac|5",
    };
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(ListSorted(Wide(tree.Path())), sortedExpected);
    EXPECT_EQ(ListSorted(Wide(tree.Path()) + L"\\missing"), std::vector<std::string>{});
}

TEST(FileFindWin32, InvalidHandlesAreRefused) {
    Platform::WIN32_FIND_DATAW data{};
    EXPECT_EQ(Platform::FindNextFileW(Platform::INVALID_HANDLE_VALUE, &data), 0);
    EXPECT_EQ(Platform::FindClose(Platform::INVALID_HANDLE_VALUE), 0);
}

// Each file below start, as "directory|name|size", the directory as the walk gives it, sorted.
std::vector<std::string> FilesBelow(const std::wstring& start) {
    Kvetra::TFileFinder walk;
    walk.Start(start);
    std::vector<std::wstring> open;
    std::vector<std::string> files;
    for (auto step = walk.Next(); step != Kvetra::TFileFinder::TStep::End; step = walk.Next()) {
        if (step == Kvetra::TFileFinder::TStep::EnterDirectory) {
            open.push_back(walk.Path());
        } else if (step == Kvetra::TFileFinder::TStep::LeaveDirectory) {
            open.pop_back();
        } else if (step == Kvetra::TFileFinder::TStep::Entry) {
            files.push_back(Utf8(open.back()) + "|" + Utf8(std::wstring(walk.Name())) + "|" +
                            std::to_string(Kvetra::EntrySize(walk.Data())));
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The size of the item that the directory is in the listing of its parent.
std::uint64_t ItemSizeOf(const std::wstring& parent, const std::wstring& name) {
    std::vector<Vantorel::TItem> items;
    Vantorel::CollectItems(parent, L"", items);
    for (const Vantorel::TItem& item : items) {
        if (item.Name == name) {
            return static_cast<std::uint64_t>(item.Size);
        }
    }
    return 0;
}

TEST(FileFinderWin32, WalksEveryFileWithItsDirectoryInBackslashForm) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/one.txt", 1);
    tree.MakeFile("start/Альбом/CD1/01.flac", 20);
    tree.MakeFile("start/Альбом/CD2/01.flac", 300);
    tree.MakeDir("start/empty");
    const std::vector<std::string> expected = {
        root + "\\Альбом\\CD1|01.flac|20",
        root + "\\Альбом\\CD2|01.flac|300",
        root + "|one.txt|1",
    };
    EXPECT_EQ(FilesBelow(Wide(root)), expected);
    EXPECT_EQ(ItemSizeOf(Wide(tree.Path()), L"start"), 321u);
}

// A tree deeper than MAX_PATH is listed, walked and collected whole, from an absolute and from a
// relative path.
TEST(FileFinderWin32, TreesDeeperThanMaxPathAreCountedWhole) {
    TTempDir tree;
    const std::wstring root = Wide(tree.MakeDir("data"));
    tree.MakeFile("data/near", 5);
    const std::wstring chain = MakeDeepChain(root, std::wstring(40, L'q'), 700, 123456);
    ASSERT_GT(chain.size(), 700u);
    EXPECT_EQ(ListSorted(chain),
              (std::vector<std::string>{"..|<dir>|0", ".|<dir>|0", "bottom|123456"}));
    EXPECT_EQ(ItemSizeOf(Wide(tree.Path()), L"data"), 123461u);
    std::vector<Vantorel::TItem> items;
    Vantorel::CollectItems(root, L"1\\", items);
    EXPECT_EQ(ItemsSorted(items, 0),
              (std::vector<std::string>{"1\\near=5",
                                        "1\\qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq=123456"}));
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(root);
    std::vector<Vantorel::TItem> relative;
    Vantorel::CollectItems(L".", L"", relative);
    EXPECT_EQ(
        ItemsSorted(relative, 0),
        (std::vector<std::string>{"near=5", "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq=123456"}));
    std::filesystem::current_path(saved);
    RemoveDeepChain(chain.substr(0, root.size() + 41));
}

TEST(ItemCollectionWin32, EveryTopLevelEntryIsOneItemWhateverItsName) {
    TTempDir tree;
    const std::string root = tree.MakeDir("data");
    tree.MakeFile("data/Film.avi", 700);
    tree.MakeFile("data/Солярис.mkv", 1);
    tree.MakeFile("data/\u97F3\u697D.flac", 2);
    tree.MakeFile("data/.hidden", 3);
    tree.MakeFile("data/Кино/a", 40);
    tree.MakeFile("data/Кино/b/c", 60);
    tree.MakeDir("data/Empty");
    std::vector<Vantorel::TItem> items = {{L"earlier", 9}};
    Vantorel::CollectItems(Wide(root), L"2\\", items);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().Name, L"earlier");
    std::vector<std::string> expected = {
        "2\\.hidden=3", "2\\Empty=0",       "2\\Film.avi=700",
        "2\\Кино=100",  "2\\Солярис.mkv=1", "2\\\u97F3\u697D.flac=2",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ItemsSorted(items, 1), expected);
}

TEST(FileFindWin32, ASubdirectoryIsListedBelowItsParentAndWhatIsMissingIsReported) {
    TTempDir tree;
    tree.MakeFile("data/sub/f", 5);
    tree.MakeFile("data/file", 1);
    Platform::WIN32_FIND_DATAW data{};
    const Platform::HANDLE parent =
        Platform::FindFirstFileW((Wide(tree.Path()) + L"\\data\\*").c_str(), &data);
    ASSERT_NE(parent, Platform::INVALID_HANDLE_VALUE);
    const Platform::HANDLE sub = Platform::FindFirstFileBelowW(parent, L"sub", &data);
    ASSERT_NE(sub, Platform::INVALID_HANDLE_VALUE);
    std::vector<std::string> names;
    do {
        names.push_back(Utf8(data.cFileName) + "|" + std::to_string(Kvetra::EntrySize(data)));
    } while (Platform::FindNextFileW(sub, &data) != 0);
    EXPECT_EQ(Platform::GetLastError(), 0u);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"..|0", ".|0", "f|5"}));  // sorted: '.' < '|'

    // Letting go and holding again change nothing on Windows.
    EXPECT_NE(Platform::FindReleaseDirectory(sub), 0);
    EXPECT_NE(Platform::FindHoldDirectory(sub), 0);
    EXPECT_NE(Platform::FindClose(sub), 0);
    // A file is no directory; a missing name is missing: both with the system's reason.
    EXPECT_EQ(Platform::FindFirstFileBelowW(parent, L"file", &data),
              Platform::INVALID_HANDLE_VALUE);
    EXPECT_NE(Platform::GetLastError(), 0u);
    EXPECT_EQ(Platform::FindFirstFileBelowW(parent, L"missing", &data),
              Platform::INVALID_HANDLE_VALUE);
    const Platform::DWORD missing = Platform::GetLastError();
    EXPECT_NE(missing, 0u);
    EXPECT_FALSE(Platform::SystemErrorText(missing).empty());
    EXPECT_NE(Platform::SystemErrorText(missing).back(), L'\n');
    EXPECT_NE(Platform::FindClose(parent), 0);
    EXPECT_EQ(Platform::FindHeldDirectoryLimit(), SIZE_MAX);
}

// A tree with symbolic links or junctions that loop back and lead out of it:
//   root/far/heavy          1 MiB
//   root/loop/data          1000 bytes
//   root/loop/self  ->  root/loop
//   root/loop/up    ->  root
//   root/loop/far   ->  root/far
//   root/top        ->  root/far
// Wine can make neither junctions nor symbolic links, but shows the symbolic links of the Linux
// file system as reparse points: under Wine, tests/Win32/reparse-points.sh makes the tree with
// them and names it in VANTOREL_REPARSE_TREE. Elsewhere the test makes it with junctions.
class ReparsePointsWin32 : public testing::Test {
  protected:
    void SetUp() override {
        if (const char* given = std::getenv("VANTOREL_REPARSE_TREE")) {
            Root = Wide(given);
            return;
        }
        const std::string root = Tree.MakeDir("root");
        Tree.MakeFile("root/far/heavy", 1 << 20);
        Tree.MakeFile("root/loop/data", 1000);
        for (const auto& [link, target] :
             std::vector<std::pair<std::string, std::string>>{{"root/loop/self", "root/loop"},
                                                              {"root/loop/up", "root"},
                                                              {"root/loop/far", "root/far"},
                                                              {"root/top", "root/far"}}) {
            if (!Tree.MakeJunction(link, Tree.Path() + "\\" + target)) {
                GTEST_SKIP() << "this system makes no junctions (Wine cannot); "
                                "tests/Win32/reparse-points.sh runs these tests under Wine";
            }
            Junctions.push_back(Tree.Path() + "\\" + link);
        }
        Root = Wide(root);
        MadeHere = true;
    }

    void TearDown() override {
        for (const std::string& junction : Junctions) {
            std::error_code ignored;
            std::filesystem::remove(Wide(junction), ignored);
        }
    }

    TTempDir Tree;
    std::vector<std::string> Junctions;
    std::wstring Root;
    bool MadeHere = false;
};

TEST_F(ReparsePointsWin32, ListingsShowThemAsDirectoriesThatAreReparsePoints) {
    std::vector<std::string> expected = {
        ".|<dir>|0",          "..|<dir>|0",          "data|1000",
        "far|<dir>|<link>|0", "self|<dir>|<link>|0", "up|<dir>|<link>|0",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListSorted(Root + L"\\loop"), expected);
}

TEST_F(ReparsePointsWin32, TheyAreEntriesOfTheirOwnSizeNeverEntered) {
    EXPECT_EQ(ItemSizeOf(Root, L"loop"), 1000u);
    std::vector<std::string> files;
    for (const std::string& file : FilesBelow(Root + L"\\loop")) {
        files.push_back(file.substr(file.find('|') + 1));
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"data|1000", "far|0", "self|0", "up|0"}));
    // The whole tree: below the start, the folders entered are the real ones only.
    Kvetra::TFileFinder walk;
    walk.Start(Root);
    std::vector<std::string> entered;
    for (auto step = walk.Next(); step != Kvetra::TFileFinder::TStep::End; step = walk.Next()) {
        EXPECT_NE(step, Kvetra::TFileFinder::TStep::CannotRead) << Utf8(walk.FailedPath());
        if (step == Kvetra::TFileFinder::TStep::EnterDirectory && walk.Depth() > 1) {
            entered.push_back(Utf8(std::wstring(walk.Name())));
        }
    }
    std::sort(entered.begin(), entered.end());
    EXPECT_EQ(entered, (std::vector<std::string>{"far", "loop"}));
}

TEST_F(ReparsePointsWin32, AsItemsTheyCountWithTheirOwnSize) {
    std::vector<Vantorel::TItem> items;
    Vantorel::CollectItems(Root, L"", items);
    EXPECT_EQ(ItemsSorted(items, 0),
              (std::vector<std::string>{"far=1048576", "loop=1000", "top=0"}));
}

TEST_F(ReparsePointsWin32, OpeningOneBelowItsParentIsRefused) {
    if (!MadeHere) {
        // Wine opens what a Linux symbolic link points to even when asked for the link itself.
        GTEST_SKIP() << "only junctions made here are refused as what they are";
    }
    Platform::WIN32_FIND_DATAW data{};
    const Platform::HANDLE parent = Platform::FindFirstFileW((Root + L"\\*").c_str(), &data);
    ASSERT_NE(parent, Platform::INVALID_HANDLE_VALUE);
    EXPECT_EQ(Platform::FindFirstFileBelowW(parent, L"top", &data), Platform::INVALID_HANDLE_VALUE);
    EXPECT_EQ(Platform::GetLastError(), 681u);  // ERROR_STOPPED_ON_SYMLINK
    EXPECT_NE(Platform::FindClose(parent), 0);
}

}  // namespace
