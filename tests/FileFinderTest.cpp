// The walk of a tree, the directory walker and directory sizes: walk order, the steps of a walk,
// the current directory, the extension filter, and trees that are deep, bushy, large, looped,
// partly unreadable or changed while they are read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "FileSystem/FileFinder.h"
#include "FileSystem/TreeWalk.h"
#include "Platform/NativeNames.h"
#include "Support/TestSupportPosix.h"

namespace {

using Kvetra::GetDirectorySize;
using Kvetra::TFileFinder;
using Kvetra::TTreeWalk;
using Kvetra::Platform::NativeToWide;
using Kvetra::Platform::WideToNative;
using VantorelTest::TTempDir;

std::uint64_t SizeOf(const Kvetra::Platform::WIN32_FIND_DATAW& data) {
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// Each file the walker hands out, as "directory|name|size", until the walk ends.
std::vector<std::string> Walk(TFileFinder& finder) {
    std::vector<std::string> steps;
    while (finder.Next()) {
        steps.push_back(WideToNative(finder.CurrentDir()) + "|" +
                        WideToNative(finder.CurrentName()) + "|" +
                        std::to_string(SizeOf(finder.CurrentData())));
    }
    return steps;
}

std::uint64_t SizeOf(const std::string& path) {
    return GetDirectorySize(NativeToWide(path));
}

TEST(FileFinder, WalksDepthFirstWithTheCurrentDirectoryOfEachFile) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/a.txt", 1);
    tree.MakeFile("start/b/inner.txt", 2);
    tree.MakeFile("start/c.txt", 3);
    const std::vector<std::string> expected = {
        root + "/|a.txt|1",
        root + "/b/|inner.txt|2",
        root + "/|c.txt|3",
    };
    // With or without the final separator the walk is the same.
    for (const std::string& start : {root, root + "/"}) {
        SCOPED_TRACE(start);
        TFileFinder finder(NativeToWide(start));
        EXPECT_EQ(Walk(finder), expected);
        EXPECT_EQ(finder.CurrentDir(), L"");
        EXPECT_FALSE(finder.Next()) << "a finished walk stays finished";
    }
}

TEST(FileFinder, TheLastFileOfADirectoryStillShowsItsDirectory) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/sub/only", 4);
    TFileFinder finder(NativeToWide(root));
    ASSERT_TRUE(finder.Next());
    // The listing of sub has ended, but the walker is still on its file.
    EXPECT_EQ(WideToNative(finder.CurrentDir()), root + "/sub/");
    EXPECT_EQ(finder.CurrentName(), L"only");
    EXPECT_FALSE(finder.Next());
}

TEST(FileFinder, CountsEveryFileOnceAtAnyDepthAndEmptyFoldersAsNothing) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/one", 1);
    tree.MakeFile("start/x/y/three", 30);
    tree.MakeFile("start/x/y/z/w/five", 500);
    tree.MakeFile("start/x/y/z/w/zero", 0);
    tree.MakeDir("start/empty");
    tree.MakeDir("start/x/y/z/empty/too");
    EXPECT_EQ(SizeOf(root), 531u);
    EXPECT_EQ(SizeOf(tree.MakeDir("start/empty")), 0u);
    EXPECT_EQ(SizeOf(tree.Path() + "/missing"), 0u);
    EXPECT_EQ(SizeOf(tree.MakeFile("plain", 9)), 0u) << "a file is not a directory to walk";
}

TEST(FileFinder, FilesOver4GiBCountWhole) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/big", (5LL << 30) + 7);
    tree.MakeFile("start/sub/bigger", (1LL << 40) + 1);
    EXPECT_EQ(SizeOf(root), (5ULL << 30) + 7 + (1ULL << 40) + 1);
}

TEST(FileFinder, LinksCountWithTheirOwnSizeAndAreNeverFollowed) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/data", 1000);
    tree.MakeLink("start/loop/up", "..");                  // 2 bytes, a loop if followed
    tree.MakeLink("start/loop/self", "../loop");           // 7 bytes
    tree.MakeLink("start/outside", tree.Path() + "/far");  // points out of the tree
    tree.MakeFile("far/heavy", 1 << 20);
    EXPECT_EQ(SizeOf(root), 1000u + 2 + 7 + (tree.Path() + "/far").size());
}

TEST(FileFinder, NamesThatAreNotUtf8AreWalkedInto) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/caf\xE9/\xFF\xFE", 11);
    tree.MakeFile("start/caf\xE9/deeper\x80/x", 22);
    TFileFinder finder(NativeToWide(root));
    const std::vector<std::string> expected = {
        root + "/caf\xE9/deeper\x80/|x|22",
        root + "/caf\xE9/|\xFF\xFE|11",
    };
    EXPECT_EQ(Walk(finder), expected);
}

TEST(FileFinder, TreesDeeperThanTheLongestPathAreCountedWhole) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/near", 5);
    const std::string chain = VantorelTest::MakeDeepChain(root, 'q', 100, 9000, 123456);
    ASSERT_GT(root.size() + chain.size(), 8192u);
    EXPECT_EQ(SizeOf(root), 123461u);
    // Short names make a path over 4096 characters from 2,100 levels, walked while the process
    // may hold no more than 256 descriptors: the walk must not keep one open per level.
    const std::string many = tree.MakeDir("many");
    VantorelTest::MakeDeepChain(many, 'n', 1, 4200, 77);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const std::uint64_t size = SizeOf(many);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(size, 77u);
}

TEST(FileFinder, ASubdirectoryThatRefusesToBeListedAddsNothingAndHidesNoSibling) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/a", 1);
    tree.MakeFile("start/locked/secret", 1000);
    tree.MakeFile("start/locked/deeper/secret", 2000);
    tree.MakeFile("start/listable/file", 4000);  // names can be read but not looked up
    tree.MakeFile("start/z/b", 10);
    ASSERT_EQ(::chmod(tree.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((root + "/locked").c_str(), 0), 0);
    ASSERT_EQ(::chmod((root + "/listable").c_str(), 0444), 0);
    const auto seen = VantorelTest::RunWithoutPrivileges([&] {
        std::ostringstream out;
        out << SizeOf(root) << " " << SizeOf(root + "/locked");
        return out.str();
    });
    if (!seen) {
        GTEST_SKIP() << VantorelTest::kCannotRefuse;
    }
    EXPECT_EQ(*seen, "11 0");
}

TEST(FileFinder, SumsBeyond64BitsAreHeldAtTheLargestValue) {
    if (!VantorelTest::CanMakeHugeFiles()) {
        GTEST_SKIP() << VantorelTest::kNoHugeFiles;
    }
    TTempDir tree(VantorelTest::kHugeFileBase);
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/first", INT64_MAX);
    tree.MakeFile("start/second", INT64_MAX);
    EXPECT_EQ(SizeOf(root), 2 * static_cast<std::uint64_t>(INT64_MAX));
    tree.MakeFile("start/third", 2);
    EXPECT_EQ(SizeOf(root), UINT64_MAX);
}

struct TFilterCase {
    const char* Name;
    bool Accepted;
};

TEST(FileFinder, ExtensionsAreWhatFollowsTheLastDotCaseIncluded) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    const std::vector<TFilterCase> cases = {
        {"a.tar.gz", true},    // the last dot counts
        {"notes.txt", true},   //
        {"notes.TXT", false},  // case differs
        {"README", false},     // no dot: the whole name is its extension
        {"txt", true},         // ... which may match
        {"ends.", false},      // empty extension
        {"z.gz.bak", false},   //
        {"sub/deep.zip", true}, {"sub/deep.c", true}, {".gz", true},
    };
    for (const TFilterCase& c : cases) {
        tree.MakeFile(std::string("start/") + c.Name, 1);
    }
    TFileFinder finder(NativeToWide(root));
    // Given unsorted, with a duplicate: the walker sorts them for its binary search.
    finder.Reset(NativeToWide(root), {L"zip", L"txt", L"gz", L"c", L"txt"}, true);
    std::vector<std::string> accepted;
    while (finder.Next()) {
        accepted.push_back(WideToNative(finder.CurrentDir().substr(NativeToWide(root).size() + 1) +
                                        finder.CurrentName()));
    }
    std::vector<std::string> expected;
    for (const TFilterCase& c : cases) {
        if (c.Accepted) {
            expected.push_back(c.Name);
        }
    }
    std::sort(accepted.begin(), accepted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(accepted, expected);
}

TEST(FileFinder, WithoutRecursionOnlyTheTopFilesAreHandedOut) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/top", 1);
    tree.MakeFile("start/sub/below", 2);
    TFileFinder finder(NativeToWide(root));
    finder.Reset(NativeToWide(root), {}, false);
    EXPECT_EQ(Walk(finder), std::vector<std::string>{root + "/|top|1"});
}

TEST(FileFinder, CloseEndsTheWalkAndResetStartsAFreshOne) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/a/1", 1);
    tree.MakeFile("start/a/2", 2);
    tree.MakeFile("start/b", 3);
    TFileFinder finder(NativeToWide(root));
    ASSERT_TRUE(finder.Next());
    finder.Close();
    EXPECT_EQ(finder.CurrentDir(), L"");
    EXPECT_FALSE(finder.Next());
    finder.Reset(NativeToWide(root), {}, true);
    EXPECT_EQ(Walk(finder).size(), 3u);
    // Reset in the middle of a walk drops it.
    finder.Reset(NativeToWide(root + "/a"), {}, true);
    ASSERT_TRUE(finder.Next());
    finder.Reset(NativeToWide(root), {}, true);
    EXPECT_EQ(Walk(finder).size(), 3u);
}

// Every step of a walk as text, with paths relative to root: "enter NAME PATH", "entry NAME SIZE",
// "cannot PATH CODE", "leave", "end".
std::vector<std::string> Steps(TTreeWalk& walk, const std::string& root) {
    const auto relative = [&root](const std::wstring& path) {
        const std::string native = WideToNative(path);
        return native.starts_with(root) ? native.substr(root.size()) : "?" + native;
    };
    std::vector<std::string> steps;
    for (;;) {
        const TTreeWalk::TStep step = walk.Next();
        switch (step) {
            case TTreeWalk::TStep::EnterDirectory:
                steps.push_back("enter " + WideToNative(walk.Name()) + " " + relative(walk.Path()));
                break;
            case TTreeWalk::TStep::Entry:
                steps.push_back("entry " + WideToNative(walk.Name()) + " " +
                                std::to_string(Kvetra::EntrySize(walk.Data())));
                break;
            case TTreeWalk::TStep::CannotRead:
                steps.push_back("cannot " + relative(walk.FailedPath()) + " " +
                                std::to_string(walk.Error()));
                break;
            case TTreeWalk::TStep::LeaveDirectory:
                steps.push_back("leave");
                break;
            case TTreeWalk::TStep::End:
                steps.push_back("end");
                EXPECT_EQ(walk.Next(), TTreeWalk::TStep::End) << "a finished walk stays finished";
                return steps;
        }
    }
}

TEST(TreeWalk, StepsNestInListingOrderAndLinksAreEntries) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/a", 1);
    tree.MakeFile("start/b/inner", 2);
    tree.MakeDir("start/b/empty");
    tree.MakeFile("start/b/z", 3);
    tree.MakeLink("start/c", "b");  // a link to a directory: an entry of 1 byte, never entered
    tree.MakeFile("start/d", 4);
    const std::vector<std::string> expected = {
        "enter start /start",
        "entry a 1",
        "enter b /start/b",
        "enter empty /start/b/empty",
        "leave",
        "entry inner 2",
        "entry z 3",
        "leave",
        "entry c 1",
        "entry d 4",
        "leave",
        "end",
    };
    TTreeWalk walk;
    walk.Start(NativeToWide(root));
    EXPECT_EQ(Steps(walk, tree.Path()), expected);
    // Started below a listing, the walk is the same, named after the parent's path.
    Kvetra::Platform::WIN32_FIND_DATAW data{};
    const Kvetra::Platform::HANDLE parent =
        Kvetra::Platform::FindFirstFileW(NativeToWide(tree.Path() + "/*").c_str(), &data);
    ASSERT_NE(parent, Kvetra::Platform::INVALID_HANDLE_VALUE);
    walk.StartBelow(parent, NativeToWide(tree.Path()), L"start");
    EXPECT_EQ(Steps(walk, tree.Path()), expected);
    // Without subdirectories, they are passed over without a step.
    walk.StartBelow(parent, NativeToWide(tree.Path()), L"start", false);
    EXPECT_EQ(Steps(walk, tree.Path()),
              (std::vector<std::string>{"enter start /start", "entry a 1", "entry c 1", "entry d 4",
                                        "leave", "end"}));
    Kvetra::Platform::FindClose(parent);
}

TEST(TreeWalk, AStartThatCannotBeOpenedIsEnteredReportedAndLeft) {
    TTempDir tree;
    const std::string file = tree.MakeFile("file", 1);
    TTreeWalk walk;
    walk.Start(NativeToWide(tree.Path() + "/missing/"));
    EXPECT_EQ(
        Steps(walk, tree.Path()),
        (std::vector<std::string>{"enter missing /missing/",
                                  "cannot /missing/ " + std::to_string(ENOENT), "leave", "end"}));
    walk.Start(NativeToWide(file));
    EXPECT_EQ(Steps(walk, tree.Path()),
              (std::vector<std::string>{
                  "enter file /file", "cannot /file " + std::to_string(ENOTDIR), "leave", "end"}));
}

// The deterministic form of a race: the tree is listed, then a subdirectory is swapped for a link
// to a directory holding a huge file, then the walk goes on to open it. It must not follow.
TEST(TreeWalk, ASubdirectorySwappedForALinkAfterItWasListedIsNeverEntered) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/a", 1);
    tree.MakeFile("start/sub/small", 2);
    tree.MakeFile("start/z", 3);
    tree.MakeFile("far/huge", 1LL << 40);
    for (const std::string& target : {tree.Path() + "/far", std::string("/")}) {
        SCOPED_TRACE(target);
        TTreeWalk walk;
        walk.Start(NativeToWide(root));
        ASSERT_EQ(walk.Next(), TTreeWalk::TStep::EnterDirectory);  // start is listed now
        ASSERT_EQ(std::rename((root + "/sub").c_str(), (tree.Path() + "/aside").c_str()), 0);
        tree.MakeLink("start/sub", target);
        const std::vector<std::string> expected = {
            "entry a 1",
            "enter sub /start/sub",
            "cannot /start/sub " + std::to_string(ENOTDIR),
            "leave",
            "entry z 3",
            "leave",
            "end",
        };
        EXPECT_EQ(Steps(walk, tree.Path()), expected);
        ASSERT_EQ(::unlink((root + "/sub").c_str()), 0);
        ASSERT_EQ(std::rename((tree.Path() + "/aside").c_str(), (root + "/sub").c_str()), 0);
    }
}

// Opens path below the open directory fd, making it first; returns the new descriptor.
int MakeAndOpen(int fd, const char* name) {
    if (::mkdirat(fd, name, 0755) != 0) {
        throw std::runtime_error("mkdirat failed");
    }
    const int next = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) {
        throw std::runtime_error("openat failed");
    }
    return next;
}

void MakeFileAt(int fd, const char* name, off_t size) {
    const int file = ::openat(fd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0 || ::ftruncate(file, size) != 0 || ::close(file) != 0) {
        throw std::runtime_error("cannot make a file");
    }
}

// A comb: at each of `depth` levels a subdirectory "a" leading on, then a subdirectory "b" holding
// a file of 1 byte, then a file "z" of 2 bytes. Returning from the depths, the walk must open each
// level's "b" from a level it let go of long before.
std::uint64_t MakeComb(const std::string& root, int depth) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < depth; ++level) {
        const int side = MakeAndOpen(fd, "b");
        MakeFileAt(side, "one", 1);
        ::close(side);
        MakeFileAt(fd, "z", 2);
        const int next = MakeAndOpen(fd, "a");
        ::close(fd);
        fd = next;
    }
    MakeFileAt(fd, "bottom", 1000);
    ::close(fd);
    return 3ULL * static_cast<std::uint64_t>(depth) + 1000;
}

// The open descriptors below limit (no new one can be above it), counted without opening one more.
std::size_t OpenDescriptors(int limit) {
    std::size_t count = 0;
    for (int fd = 0; fd < limit; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) {
            ++count;
        }
    }
    return count;
}

// Sets the soft descriptor limit for the life of the object.
class TDescriptorLimit {
  public:
    explicit TDescriptorLimit(rlim_t limit) {
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &Saved), 0);
        rlimit lowered = Saved;
        lowered.rlim_cur = std::min(Saved.rlim_cur, limit);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~TDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &Saved); }
    TDescriptorLimit(const TDescriptorLimit&) = delete;
    TDescriptorLimit& operator=(const TDescriptorLimit&) = delete;

  private:
    rlimit Saved{};
};

TEST(TreeWalk, ABushyDeepTreeIsReadWholeWithAFewDescriptors) {
    TTempDir tree;
    const std::string root = tree.MakeDir("comb");
    const std::uint64_t total = MakeComb(root, 300);
    constexpr int kLimit = 64;
    const TDescriptorLimit limit(kLimit);  // four held directories per walk
    const std::size_t held = Kvetra::Platform::FindHeldDirectoryLimit();
    ASSERT_EQ(held, 4u);
    const std::size_t before = OpenDescriptors(kLimit);
    std::size_t most = before;
    std::uint64_t sum = 0;
    std::size_t failures = 0;
    std::size_t deepest = 0;
    TTreeWalk walk;
    walk.Start(NativeToWide(root));
    for (TTreeWalk::TStep step = walk.Next(); step != TTreeWalk::TStep::End; step = walk.Next()) {
        most = std::max(most, OpenDescriptors(kLimit));
        deepest = std::max(deepest, walk.Depth());
        if (step == TTreeWalk::TStep::Entry) {
            sum += Kvetra::EntrySize(walk.Data());
        } else if (step == TTreeWalk::TStep::CannotRead) {
            ++failures;
        }
    }
    EXPECT_EQ(sum, total);
    EXPECT_EQ(failures, 0u);
    EXPECT_EQ(deepest, 301u);  // comb, then 300 levels of "a"; the deepest "b" is as deep
    // The held directories, and the one just opened before some are let go.
    EXPECT_LE(most, before + held + 1);
    EXPECT_EQ(GetDirectorySize(NativeToWide(root)), total);
}

// While the walk is deep down, a directory it has let go of is moved away and another put in its
// place. Holding it again must notice and refuse, rather than read the newcomer.
TEST(TreeWalk, ADirectoryReplacedWhileLetGoIsNotReadInItsPlace) {
    TTempDir tree;
    const std::string root = tree.MakeDir("comb");
    const std::uint64_t total = MakeComb(root, 20);
    tree.MakeFile("newcomer/b/huge", 1LL << 40);
    tree.MakeDir("newcomer/a");
    const TDescriptorLimit limit(64);
    TTreeWalk walk;
    walk.Start(NativeToWide(root));
    bool swapped = false;
    std::uint64_t sum = 0;
    std::vector<std::string> failures;
    for (TTreeWalk::TStep step = walk.Next(); step != TTreeWalk::TStep::End; step = walk.Next()) {
        if (step == TTreeWalk::TStep::Entry) {
            sum += Kvetra::EntrySize(walk.Data());
        } else if (step == TTreeWalk::TStep::CannotRead) {
            failures.push_back(WideToNative(walk.FailedPath()).substr(root.size()) + " " +
                               std::to_string(walk.Error()));
        }
        if (!swapped && walk.Depth() == 21) {
            // At the bottom: comb/a/a is long let go of. Its own "b" and "z" come after it.
            ASSERT_EQ(std::rename((root + "/a/a").c_str(), (tree.Path() + "/moved").c_str()), 0);
            ASSERT_EQ(std::rename((tree.Path() + "/newcomer").c_str(), (root + "/a/a").c_str()), 0);
            swapped = true;
        }
    }
    ASSERT_TRUE(swapped);
    EXPECT_LT(sum, total) << "the levels cut off are missing";
    EXPECT_GE(sum, 1000u) << "what was read from the moved tree counts";
    ASSERT_FALSE(failures.empty());
    EXPECT_EQ(failures.back(), "/a/a/b " + std::to_string(ENOENT)) << failures.front();
}

TEST(TreeWalk, WhatCannotBeReadIsReportedWithItsPathAndReason) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/a", 1);
    tree.MakeFile("start/listable/file", 4000);  // names can be read but not looked up
    tree.MakeFile("start/locked/secret", 1000);
    tree.MakeFile("start/z", 10);
    ASSERT_EQ(::chmod(tree.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((root + "/locked").c_str(), 0), 0);
    ASSERT_EQ(::chmod((root + "/listable").c_str(), 0444), 0);
    const auto seen = VantorelTest::RunWithoutPrivileges([&] {
        TTreeWalk walk;
        walk.Start(NativeToWide(root));
        std::string out;
        for (const std::string& step : Steps(walk, tree.Path())) {
            out += step + "\n";
        }
        return out;
    });
    if (!seen) {
        GTEST_SKIP() << VantorelTest::kCannotRefuse;
    }
    const std::string denied = std::to_string(EACCES);
    EXPECT_EQ(*seen,
              "enter start /start\n"
              "entry a 1\n"
              "enter listable /start/listable\n"
              "cannot /start/listable/file " +
                  denied +
                  "\n"
                  "leave\n"
                  "enter locked /start/locked\n"
                  "cannot /start/locked " +
                  denied +
                  "\n"
                  "leave\n"
                  "entry z 10\n"
                  "leave\n"
                  "end\n");
}

}  // namespace
