// Directory listings of the platform layer: order, entry records, failures, long paths, listings
// opened below others (never through a link), and directories let go and held again.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/FileFind.h"
#include "Platform/NativeNames.h"
#include "Platform/SystemError.h"
#include "Support/TestSupportPosix.h"

namespace {

namespace Platform = Kvetra::Platform;
using VantorelTest::TTempDir;

struct TListedEntry {
    std::wstring Name;
    bool IsDirectory;
    std::uint64_t Size;
    Platform::DWORD LookupError = 0;
    bool operator==(const TListedEntry&) const = default;
};

void PrintTo(const TListedEntry& e, std::ostream* out) {
    *out << Platform::WideToNative(e.Name) << (e.IsDirectory ? " <dir> " : " ") << e.Size;
    if (e.LookupError != 0) {
        *out << " error " << e.LookupError;
    }
}

TListedEntry Entry(const Platform::WIN32_FIND_DATAW& data) {
    return {data.cFileName, (data.dwFileAttributes & Platform::FILE_ATTRIBUTE_DIRECTORY) != 0,
            (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow, data.dwLookupError};
}

// Every entry of an open listing, from its first (in data) on, through FindNextFileW; checks that
// the listing ended normally and stays ended, and closes it.
std::vector<TListedEntry> ListRest(Platform::HANDLE handle, Platform::WIN32_FIND_DATAW& data) {
    std::vector<TListedEntry> entries;
    if (handle == Platform::INVALID_HANDLE_VALUE) {
        return entries;
    }
    do {
        entries.push_back(Entry(data));
    } while (Platform::FindNextFileW(handle, &data) != 0);
    EXPECT_EQ(Platform::GetLastError(), 0u) << "the listing ended normally";
    EXPECT_EQ(Platform::FindNextFileW(handle, &data), 0) << "a finished listing stays finished";
    EXPECT_NE(Platform::FindClose(handle), 0);
    return entries;
}

// Every entry of the listing of directory, through the three listing calls.
std::vector<TListedEntry> List(const std::string& directory) {
    Platform::WIN32_FIND_DATAW data{};
    const std::wstring pattern = Platform::NativeToWide(directory) + L"/*";
    return ListRest(Platform::FindFirstFileW(pattern.c_str(), &data), data);
}

// The listing of directory below the open listing parent.
std::vector<TListedEntry> ListBelow(Platform::HANDLE parent, const std::wstring& name) {
    Platform::WIN32_FIND_DATAW data{};
    return ListRest(Platform::FindFirstFileBelowW(parent, name.c_str(), &data), data);
}

// Opens the listing of directory, holding it.
Platform::HANDLE Open(const std::string& directory) {
    Platform::WIN32_FIND_DATAW data{};
    const std::wstring pattern = Platform::NativeToWide(directory) + L"/*";
    return Platform::FindFirstFileW(pattern.c_str(), &data);
}

const std::vector<TListedEntry> kOneFile = {{L".", true, 0}, {L"..", true, 0}, {L"f", false, 5}};

TEST(FileFind, ListsEveryEntrySortedByNameByteByByte) {
    TTempDir tree;
    tree.MakeFile("b", 5);
    tree.MakeFile("a", 0);
    tree.MakeFile("B", 7);
    tree.MakeFile("-x", 1);
    tree.MakeFile("\xC3\xA9t\xC3\xA9", 2);  // "été": UTF-8, orders after every ASCII name
    tree.MakeFile("\xFF", 3);               // not UTF-8: the highest byte orders last
    tree.MakeDir("sub/inner");
    tree.MakeFile("sub/inner/deep", 100);
    tree.MakeFile("huge", 5LL << 30);      // needs both size words
    tree.MakeLink("link", "sub");          // its own size: the length of "sub"
    tree.MakeLink("dangling", "nowhere");  // a link whose target is missing is still an entry
    const std::vector<TListedEntry> expected = {
        {L"-x", false, 1},
        {L".", true, 0},
        {L"..", true, 0},
        {L"B", false, 7},
        {L"a", false, 0},
        {L"b", false, 5},
        {L"dangling", false, 7},
        {L"huge", false, 5ULL << 30},
        {L"link", false, 3},
        {L"sub", true, 0},
        {L"\u00E9t\u00E9", false, 2},
        {L"\xDCFF", false, 3},
    };
    EXPECT_EQ(List(tree.Path()), expected);
}

// The names of a directory in listing order, without "." and "..".
std::vector<std::string> NamesListed(const std::string& directory) {
    std::vector<std::string> names;
    for (const TListedEntry& entry : List(directory)) {
        if (entry.Name != L"." && entry.Name != L"..") {
            names.push_back(Platform::WideToNative(entry.Name));
        }
    }
    return names;
}

// Names that share a long beginning, names that end where others go on, names that differ only
// after their first eight bytes, bytes above 0x7F, and thousands of names made at random: the
// listing must order them exactly as comparing their bytes does.
TEST(FileFind, NamesSharingTheirBeginningAreOrderedByteByByte) {
    TTempDir tree;
    std::vector<std::string> alike = {
        "prefix",           "prefix-",          "prefix-a",         "prefix-aaaaaaaa",
        "prefix-aaaaaaaaa", "prefix-aaaaaaab",  "prefix-aaaaaaaa0", "prefix-aaaaaaaa\xFF",
        "prefix\x80",       "prefix0000000001", "prefix0000000000", "prefix-0",
    };
    for (const std::string& name : alike) {
        tree.MakeFile("alike/" + name, 1);
    }
    std::sort(alike.begin(), alike.end());
    EXPECT_EQ(NamesListed(tree.Path() + "/alike"), alike);

    std::vector<std::string> random;
    std::uint64_t state = 42;
    const auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(state >> 33);
    };
    const std::string letters = "!-.0ab\x7F\x80\xC3\xFF";
    const int count = VantorelTest::kSanitized ? 600 : 3000;
    for (int i = 0; i < count; ++i) {
        // A shared beginning for most, so the keys start past it; a few that share nothing.
        std::string name = i % 100 == 0 ? "" : "common-";
        const unsigned length = 1 + next() % 14;
        for (unsigned k = 0; k < length; ++k) {
            name += letters[next() % letters.size()];
        }
        if (name == "." || name == ".." ||
            std::find(random.begin(), random.end(), name) != random.end()) {
            continue;
        }
        random.push_back(name);
    }
    const std::string directory = tree.MakeDir("random");
    for (const std::string& name : random) {
        std::fclose(std::fopen((directory + "/" + name).c_str(), "w"));
    }
    std::sort(random.begin(), random.end());
    EXPECT_EQ(NamesListed(directory), random);
}

TEST(FileFind, AnEmptyDirectoryListsOnlyItsDotEntries) {
    TTempDir tree;
    const std::vector<TListedEntry> expected = {{L".", true, 0}, {L"..", true, 0}};
    EXPECT_EQ(List(tree.MakeDir("empty")), expected);
}

TEST(FileFind, WhatCannotBeListedGivesNoHandleAndTheReason) {
    TTempDir tree;
    const std::string file = tree.MakeFile("file", 1);
    const std::wstring root = Platform::NativeToWide(tree.Path());
    const std::vector<std::wstring> patterns = {
        root + L"/missing/*",
        Platform::NativeToWide(file) + L"/*",
        root,
        root + L"/",
        root + L"*",
        root + L"/*.txt",
        L"*",
    };
    for (const std::wstring& pattern : patterns) {
        Platform::WIN32_FIND_DATAW data{};
        Platform::SetLastError(0);
        EXPECT_EQ(Platform::FindFirstFileW(pattern.c_str(), &data), Platform::INVALID_HANDLE_VALUE)
            << Platform::WideToNative(pattern);
        EXPECT_NE(Platform::GetLastError(), 0u) << Platform::WideToNative(pattern);
    }
    Platform::WIN32_FIND_DATAW data{};
    ASSERT_EQ(Platform::FindFirstFileW((root + L"/missing/*").c_str(), &data),
              Platform::INVALID_HANDLE_VALUE);
    EXPECT_EQ(Platform::GetLastError(), static_cast<Platform::DWORD>(ENOENT));
    EXPECT_EQ(Platform::SystemErrorText(ENOENT), L"No such file or directory");
    ASSERT_EQ(Platform::FindFirstFileW((Platform::NativeToWide(file) + L"/*").c_str(), &data),
              Platform::INVALID_HANDLE_VALUE);
    EXPECT_EQ(Platform::GetLastError(), static_cast<Platform::DWORD>(ENOTDIR));
    EXPECT_EQ(Platform::FindNextFileW(Platform::INVALID_HANDLE_VALUE, &data), 0);
    EXPECT_EQ(Platform::FindClose(Platform::INVALID_HANDLE_VALUE), 0);
    EXPECT_EQ(Platform::FindReleaseDirectory(Platform::INVALID_HANDLE_VALUE), 0);
    EXPECT_EQ(Platform::FindHoldDirectory(Platform::INVALID_HANDLE_VALUE), 0);
    EXPECT_EQ(Platform::FindFirstFileBelowW(Platform::INVALID_HANDLE_VALUE, L"x", &data),
              Platform::INVALID_HANDLE_VALUE);
}

TEST(FileFind, ADoubledSeparatorIsHarmless) {
    TTempDir tree;
    tree.MakeFile("one", 1);
    const std::vector<TListedEntry> expected = {
        {L".", true, 0}, {L"..", true, 0}, {L"one", false, 1}};
    EXPECT_EQ(List(tree.Path() + "/"), expected);
}

TEST(FileFind, ListsADirectoryWhosePathIsLongerThanTheSystemTakesAtOnce) {
    TTempDir tree;
    const std::string chain = VantorelTest::MakeDeepChain(tree.Path(), 'd', 200, 5000, 42);
    ASSERT_GT(tree.Path().size() + chain.size(), 4096u);
    const std::vector<TListedEntry> expected = {
        {L".", true, 0}, {L"..", true, 0}, {L"bottom", false, 42}};
    EXPECT_EQ(List(tree.Path() + "/" + chain), expected);
    // The same through a relative path.
    char saved[4096];
    ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(::chdir(tree.Path().c_str()), 0);
    EXPECT_EQ(List(chain), expected);
    ASSERT_EQ(::chdir(saved), 0);
}

TEST(FileFind, ASubdirectoryIsListedRelativeToItsParentWhereverThatHasGone) {
    TTempDir tree;
    tree.MakeFile("old/sub/f", 5);
    tree.MakeFile("old/other", 1);
    const Platform::HANDLE parent = Open(tree.Path() + "/old");
    ASSERT_NE(parent, Platform::INVALID_HANDLE_VALUE);
    // The parent is no longer where it was opened: only its descriptor leads to it.
    ASSERT_EQ(std::rename((tree.Path() + "/old").c_str(), (tree.Path() + "/new").c_str()), 0);
    EXPECT_EQ(ListBelow(parent, L"sub"), kOneFile);
    // Several listings below one parent, one after the other and side by side.
    Platform::WIN32_FIND_DATAW data{};
    const Platform::HANDLE first = Platform::FindFirstFileBelowW(parent, L"sub", &data);
    const Platform::HANDLE second = Platform::FindFirstFileBelowW(parent, L"sub", &data);
    EXPECT_NE(first, Platform::INVALID_HANDLE_VALUE);
    EXPECT_NE(second, Platform::INVALID_HANDLE_VALUE);
    EXPECT_EQ(ListRest(first, data), kOneFile);
    EXPECT_NE(Platform::FindClose(second), 0);
    EXPECT_NE(Platform::FindClose(parent), 0);
}

struct TRefusedCase {
    const char* Name;
    Platform::DWORD Error;
};

// The subdirectory was listed as one; by the time it is opened, something else has its name. A
// link must never be followed, whatever it points to.
TEST(FileFind, WhatIsNoLongerADirectoryIsNotOpenedBelowItsParent) {
    TTempDir tree;
    tree.MakeFile("far/heavy", 1LL << 40);
    tree.MakeFile("far/f", 5);
    const std::vector<TRefusedCase> cases = {
        {"linked", ENOTDIR},    // a link to a directory
        {"relative", ENOTDIR},  // a relative link to a directory
        {"tofile", ENOTDIR},    // a link to a file
        {"dangling", ENOTDIR},  // a link to nothing
        {"file", ENOTDIR},      // a plain file
        {"gone", ENOENT},       // nothing
    };
    for (const TRefusedCase& c : cases) {
        tree.MakeDir(std::string("data/") + c.Name);
    }
    const Platform::HANDLE parent = Open(tree.Path() + "/data");
    ASSERT_NE(parent, Platform::INVALID_HANDLE_VALUE);
    for (const TRefusedCase& c : cases) {
        ASSERT_EQ(::rmdir((tree.Path() + "/data/" + c.Name).c_str()), 0);
    }
    tree.MakeLink("data/linked", tree.Path() + "/far");
    tree.MakeLink("data/relative", "../far");
    tree.MakeLink("data/tofile", tree.Path() + "/far/f");
    tree.MakeLink("data/dangling", tree.Path() + "/nowhere");
    tree.MakeFile("data/file", 3);
    for (const TRefusedCase& c : cases) {
        Platform::WIN32_FIND_DATAW data{};
        Platform::SetLastError(0);
        EXPECT_EQ(
            Platform::FindFirstFileBelowW(parent, Platform::NativeToWide(c.Name).c_str(), &data),
            Platform::INVALID_HANDLE_VALUE)
            << c.Name;
        EXPECT_EQ(Platform::GetLastError(), c.Error) << c.Name;
    }
    EXPECT_NE(Platform::FindClose(parent), 0);
}

TEST(FileFind, EntriesThatCannotBeLookedUpAreDeliveredWithTheReason) {
    TTempDir tree;
    const std::string root = tree.MakeDir("names");
    tree.MakeFile("names/file", 1000);
    tree.MakeDir("names/sub");
    ASSERT_EQ(::chmod(tree.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(root.c_str(), 0444), 0);  // its names can be read, its entries not examined
    const auto seen = VantorelTest::RunWithoutPrivileges([&] {
        std::ostringstream out;
        for (const TListedEntry& entry : List(root)) {
            PrintTo(entry, &out);
            out << "; ";
        }
        Platform::WIN32_FIND_DATAW data{};
        const Platform::HANDLE parent = Open(root);
        out << "| sub: "
            << (Platform::FindFirstFileBelowW(parent, L"sub", &data) ==
                        Platform::INVALID_HANDLE_VALUE
                    ? Platform::GetLastError()
                    : 0);
        Platform::FindClose(parent);
        return out.str();
    });
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    if (!seen) {
        GTEST_SKIP() << VantorelTest::kCannotRefuse;
    }
    // The directory shows itself as one: it needs no lookup. The file has no size to give.
    std::ostringstream expected;
    expected << ". <dir> 0; .. <dir> 0; file 0 error " << EACCES
             << "; sub <dir> 0; | sub: " << EACCES;
    EXPECT_EQ(*seen, expected.str());
}

TEST(FileFind, ADirectoryLetGoIsHeldAgainOnlyWhileItIsTheSameOne) {
    TTempDir tree;
    tree.MakeFile("data/sub/inner/f", 5);
    const Platform::HANDLE parent = Open(tree.Path() + "/data");
    ASSERT_NE(parent, Platform::INVALID_HANDLE_VALUE);
    Platform::WIN32_FIND_DATAW data{};
    const Platform::HANDLE sub = Platform::FindFirstFileBelowW(parent, L"sub", &data);
    ASSERT_NE(sub, Platform::INVALID_HANDLE_VALUE);

    // Let go, nothing can be opened below it; held again, it lists as before. Holding twice or
    // letting go twice changes nothing.
    EXPECT_NE(Platform::FindReleaseDirectory(sub), 0);
    EXPECT_NE(Platform::FindReleaseDirectory(sub), 0);
    EXPECT_EQ(Platform::FindFirstFileBelowW(sub, L"inner", &data), Platform::INVALID_HANDLE_VALUE);
    EXPECT_EQ(Platform::GetLastError(), static_cast<Platform::DWORD>(EBADF));
    EXPECT_NE(Platform::FindHoldDirectory(sub), 0);
    EXPECT_NE(Platform::FindHoldDirectory(sub), 0);
    EXPECT_EQ(ListBelow(sub, L"inner"), kOneFile);

    // A listing opened by path is held again by its path.
    EXPECT_NE(Platform::FindReleaseDirectory(parent), 0);
    EXPECT_NE(Platform::FindHoldDirectory(parent), 0);

    // The parent must hold its directory for the child to be held again.
    EXPECT_NE(Platform::FindReleaseDirectory(sub), 0);
    EXPECT_NE(Platform::FindReleaseDirectory(parent), 0);
    EXPECT_EQ(Platform::FindHoldDirectory(sub), 0);
    EXPECT_EQ(Platform::GetLastError(), static_cast<Platform::DWORD>(EBADF));
    EXPECT_NE(Platform::FindHoldDirectory(parent), 0);

    // Another directory under the same name is not the one being listed.
    const std::string dataDir = tree.Path() + "/data";
    ASSERT_EQ(std::rename((dataDir + "/sub").c_str(), (dataDir + "/moved").c_str()), 0);
    tree.MakeDir("data/sub/inner");
    EXPECT_EQ(Platform::FindHoldDirectory(sub), 0);
    EXPECT_EQ(Platform::GetLastError(), static_cast<Platform::DWORD>(ENOENT));
    // Nor is a link to it.
    ASSERT_EQ(std::rename((dataDir + "/sub").c_str(), (dataDir + "/other").c_str()), 0);
    tree.MakeLink("data/sub", "moved");
    EXPECT_EQ(Platform::FindHoldDirectory(sub), 0);
    EXPECT_EQ(Platform::GetLastError(), static_cast<Platform::DWORD>(ENOTDIR));
    // Back under its name, it is held again.
    ASSERT_EQ(::unlink((dataDir + "/sub").c_str()), 0);
    ASSERT_EQ(std::rename((dataDir + "/moved").c_str(), (dataDir + "/sub").c_str()), 0);
    EXPECT_NE(Platform::FindHoldDirectory(sub), 0);
    EXPECT_EQ(ListBelow(sub, L"inner"), kOneFile);

    EXPECT_NE(Platform::FindClose(sub), 0);
    EXPECT_NE(Platform::FindClose(parent), 0);
}

TEST(FileFind, AWalkHoldsASixteenthOfTheDescriptorLimitWithinBounds) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const std::vector<std::pair<rlim_t, std::size_t>> cases = {
        {32, 4}, {64, 4}, {256, 16}, {1024, 64}, {16384, 1024}, {65536, 1024}};
    for (const auto& [limit, held] : cases) {
        if (limit > saved.rlim_max) {
            continue;
        }
        rlimit lowered = saved;
        lowered.rlim_cur = limit;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        const std::size_t seen = Platform::FindHeldDirectoryLimit();
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        EXPECT_EQ(seen, held) << limit;
    }
}

}  // namespace
