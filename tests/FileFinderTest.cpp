// The walk of a tree: the steps of a walk in listing order, links never followed, and trees that
// are deep, bushy, partly unreadable or changed while they are read.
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
#include "Platform/NativeNames.h"
#include "Support/TestSupportPosix.h"

namespace {

using Kvetra::TFileFinder;
using Kvetra::Platform::NativeToWide;
using Kvetra::Platform::WideToNative;
using VantorelTest::TTempDir;

// Every step of a walk as text, with paths relative to root: "enter NAME PATH", "entry NAME SIZE",
// "cannot PATH CODE", "leave", "end".
std::vector<std::string> Steps(TFileFinder& walk, const std::string& root) {
    const auto relative = [&root](const std::wstring& path) {
        const std::string native = WideToNative(path);
        return native.starts_with(root) ? native.substr(root.size()) : "?" + native;
    };
    std::vector<std::string> steps;
    for (;;) {
        const TFileFinder::TStep step = walk.Next();
        switch (step) {
            case TFileFinder::TStep::EnterDirectory:
                steps.push_back("enter " + WideToNative(walk.Name()) + " " + relative(walk.Path()));
                break;
            case TFileFinder::TStep::Entry:
                steps.push_back("entry " + WideToNative(walk.Name()) + " " +
                                std::to_string(Kvetra::EntrySize(walk.Data())));
                break;
            case TFileFinder::TStep::CannotRead:
                steps.push_back("cannot " + relative(walk.FailedPath()) + " " +
                                std::to_string(walk.Error()));
                break;
            case TFileFinder::TStep::LeaveDirectory:
                steps.push_back("leave");
                break;
            case TFileFinder::TStep::End:
                steps.push_back("end");
                EXPECT_EQ(walk.Next(), TFileFinder::TStep::End) << "a finished walk stays finished";
                return steps;
        }
    }
}

TEST(FileFinder, StepsNestInListingOrderAndLinksAreEntries) {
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
    TFileFinder walk;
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

TEST(FileFinder, AStartThatCannotBeOpenedIsEnteredReportedAndLeft) {
    TTempDir tree;
    const std::string file = tree.MakeFile("file", 1);
    TFileFinder walk;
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
TEST(FileFinder, ASubdirectorySwappedForALinkAfterItWasListedIsNeverEntered) {
    TTempDir tree;
    const std::string root = tree.MakeDir("start");
    tree.MakeFile("start/a", 1);
    tree.MakeFile("start/sub/small", 2);
    tree.MakeFile("start/z", 3);
    tree.MakeFile("far/huge", 1LL << 40);
    for (const std::string& target : {tree.Path() + "/far", std::string("/")}) {
        SCOPED_TRACE(target);
        TFileFinder walk;
        walk.Start(NativeToWide(root));
        ASSERT_EQ(walk.Next(), TFileFinder::TStep::EnterDirectory);  // start is listed now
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

TEST(FileFinder, ABushyDeepTreeIsReadWholeWithAFewDescriptors) {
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
    TFileFinder walk;
    walk.Start(NativeToWide(root));
    for (TFileFinder::TStep step = walk.Next(); step != TFileFinder::TStep::End;
         step = walk.Next()) {
        most = std::max(most, OpenDescriptors(kLimit));
        deepest = std::max(deepest, walk.Depth());
        if (step == TFileFinder::TStep::Entry) {
            sum += Kvetra::EntrySize(walk.Data());
        } else if (step == TFileFinder::TStep::CannotRead) {
            ++failures;
        }
    }
    EXPECT_EQ(sum, total);
    EXPECT_EQ(failures, 0u);
    EXPECT_EQ(deepest, 301u);  // comb, then 300 levels of "a"; the deepest "b" is as deep
    // The held directories, and the one just opened before some are let go.
    EXPECT_LE(most, before + held + 1);
}

// While the walk is deep down, a directory it has let go of is moved away and another put in its
// place. Holding it again must notice and refuse, rather than read the newcomer.
TEST(FileFinder, ADirectoryReplacedWhileLetGoIsNotReadInItsPlace) {
    TTempDir tree;
    const std::string root = tree.MakeDir("comb");
    const std::uint64_t total = MakeComb(root, 20);
    tree.MakeFile("newcomer/b/huge", 1LL << 40);
    tree.MakeDir("newcomer/a");
    const TDescriptorLimit limit(64);
    TFileFinder walk;
    walk.Start(NativeToWide(root));
    bool swapped = false;
    std::uint64_t sum = 0;
    std::vector<std::string> failures;
    for (TFileFinder::TStep step = walk.Next(); step != TFileFinder::TStep::End;
         step = walk.Next()) {
        if (step == TFileFinder::TStep::Entry) {
            sum += Kvetra::EntrySize(walk.Data());
        } else if (step == TFileFinder::TStep::CannotRead) {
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

TEST(FileFinder, WhatCannotBeReadIsReportedWithItsPathAndReason) {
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
        TFileFinder walk;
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
