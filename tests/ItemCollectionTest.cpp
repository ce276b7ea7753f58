// Item collection: one item per top-level entry, sized by a size model and named, appended in
// listing order; what cannot be read reported in that order; progress; and links never followed,
// even one swapped in while the directory is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Errors/Exceptions.h"
#include "FileSystem/ReadListener.h"
#include "Platform/NativeNames.h"
#include "Support/TestSupportPosix.h"
#include "Text/ConsoleText.h"
#include "collection/ItemCollection.h"
#include "collection/SizeModel.h"

namespace Vantorel {

bool operator==(const TItem& a, const TItem& b) {
    return a.Name == b.Name && a.Size == b.Size;
}

void PrintTo(const TItem& item, std::ostream* out) {
    *out << Kvetra::Platform::WideToNative(item.Name.View()) << " " << item.Size;
}

}  // namespace Vantorel

namespace {

using Kvetra::Platform::NativeToWide;
using Kvetra::Platform::WideToNative;
using Vantorel::CollectItems;
using Vantorel::TItem;
using VantorelTest::TTempDir;

std::vector<TItem> Collect(const std::string& directory, const std::wstring& prefix = L"") {
    std::vector<TItem> items;
    CollectItems(NativeToWide(directory), prefix, items);
    return items;
}

// What reading tells its listener. Paths are shown below Root.
class TRecordingListener : public Kvetra::TReadListener {
  public:
    explicit TRecordingListener(std::string root) : Root(std::move(root)) {}

    void CannotRead(const std::wstring& path, const std::wstring& reason) override {
        EXPECT_EQ(std::this_thread::get_id(), Caller) << "reported on the calling thread";
        Lines.push_back(Relative(path) + ": " + WideToNative(reason));
    }

    void Progress(std::uint64_t entries, std::uint64_t bytes,
                  const std::wstring& directory) override {
        const std::lock_guard lock(Mutex);
        Directories.insert(Relative(directory));
        MostEntries = std::max(MostEntries, entries);
        MostBytes = std::max(MostBytes, bytes);
    }

    std::string Relative(const std::wstring& path) const {
        const std::string native = WideToNative(path);
        return native.starts_with(Root) ? native.substr(Root.size()) : native;
    }

    const std::string Root;
    const std::thread::id Caller = std::this_thread::get_id();
    std::vector<std::string> Lines;
    std::mutex Mutex;
    std::set<std::string> Directories;
    std::uint64_t MostEntries = 0;
    std::uint64_t MostBytes = 0;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

std::string Flat(const std::vector<TItem>& items) {
    std::string text;
    for (const TItem& item : items) {
        text += WideToNative(item.Name.View()) + "=" + std::to_string(item.Size) + " ";
    }
    return text;
}

TEST(ItemCollection, AFileAndASubdirectoryBecomeTwoItems) {
    TTempDir tree;
    const std::string root = tree.MakeDir("data");
    tree.MakeFile("data/a.bin", 10);
    tree.MakeFile("data/b/x", 100);
    tree.MakeFile("data/b/c/y", 150);
    tree.MakeFile("data/b/c/d/e/z", 50);
    const std::vector<TItem> expected = {{L"a.bin", 10}, {L"b", 300}};
    EXPECT_EQ(Collect(root), expected);
    // A final separator on the directory changes nothing.
    EXPECT_EQ(Collect(root + "/"), expected);
}

TEST(ItemCollection, ManySubdirectoriesAreEachSizedByTheirOwnTree) {
    // More subdirectories than cores, of uneven sizes, so that walks run side by side and finish
    // out of order.
    TTempDir tree;
    const std::string root = tree.MakeDir("data");
    std::vector<TItem> expected;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "d" + std::to_string(100 + i);
        const int files = i % 7 == 0 ? 300 : 1 + i % 5;
        for (int f = 0; f < files; ++f) {
            tree.MakeFile("data/" + name + "/s/" + std::to_string(f), i + 1);
        }
        expected.push_back(
            {L"7\\" + NativeToWide(name), static_cast<std::int64_t>(files) * (i + 1)});
        if (i % 10 == 0) {
            tree.MakeFile("data/f" + std::to_string(100 + i), i);
        }
    }
    std::vector<TItem> items = Collect(root, L"7\\");
    std::erase_if(items, [](const TItem& item) { return item.Name.View().starts_with(L"7\\f"); });
    EXPECT_EQ(items, expected);
}

TEST(ItemCollection, NamesCarryThePrefixAndKeepTheListingOrder) {
    TTempDir tree;
    const std::string root = tree.MakeDir("data");
    tree.MakeFile("data/Film.avi", 700);
    tree.MakeDir("data/Empty");
    tree.MakeFile("data/Солярис.mkv", 1);
    tree.MakeFile("data/caf\xE9", 2);
    tree.MakeLink("data/link", "Film.avi");  // a link is an item of its own size
    tree.MakeFile("data/.hidden", 3);
    const std::vector<TItem> expected = {
        {L"2\\.hidden", 3},   {L"2\\Empty", 0}, {L"2\\Film.avi", 700},
        {L"2\\caf\xDCE9", 2}, {L"2\\link", 8},  {L"2\\Солярис.mkv", 1},
    };
    std::vector<TItem> items;
    CollectItems(NativeToWide(root), L"2\\", items, 7);
    EXPECT_EQ(items, expected);
    for (const TItem& item : items) {
        EXPECT_EQ(item.Directory, 7u);
        EXPECT_EQ(item.PrefixLength, 2u);
        EXPECT_EQ(Vantorel::EntryName(item), item.Name.View().substr(2));
    }
    // The entry's own name restores its exact bytes, valid UTF-8 or not.
    EXPECT_EQ(WideToNative(Vantorel::EntryName(items[3])), "caf\xE9");
}

TEST(ItemCollection, AppendsWithoutTouchingWhatIsThere) {
    TTempDir tree;
    const std::string root = tree.MakeDir("data");
    tree.MakeFile("data/f", 5);
    std::vector<TItem> items = {{L"earlier", 1}};
    CollectItems(NativeToWide(root), L"1\\", items);
    CollectItems(NativeToWide(root), L"2\\", items);
    CollectItems(NativeToWide(tree.MakeDir("empty")), L"3\\", items);
    CollectItems(NativeToWide(tree.Path() + "/missing"), L"4\\", items);
    const std::vector<TItem> expected = {{L"earlier", 1}, {L"1\\f", 5}, {L"2\\f", 5}};
    EXPECT_EQ(items, expected);
}

TEST(ItemCollection, WhatCannotBeReadIsReportedInListingOrderWithTheSystemsReason) {
    TTempDir tree;
    const std::string root = tree.MakeDir("data");
    tree.MakeFile("data/a.txt", 10);
    tree.MakeFile("data/listable/file", 4000);  // names can be read but not looked up
    tree.MakeFile("data/locked/secret", 1000);
    tree.MakeFile("data/partly/open", 20);
    tree.MakeFile("data/partly/shut/secret", 1000);
    tree.MakeFile("data/z", 5);
    ASSERT_EQ(::chmod(tree.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((root + "/listable").c_str(), 0444), 0);
    ASSERT_EQ(::chmod((root + "/locked").c_str(), 0), 0);
    ASSERT_EQ(::chmod((root + "/partly/shut").c_str(), 0), 0);
    const auto seen = VantorelTest::RunWithoutPrivileges([&] {
        std::string out;
        for (const std::string& directory : {root, root + "/locked", root + "/listable"}) {
            TRecordingListener listener(tree.Path());
            std::vector<TItem> items;
            CollectItems(NativeToWide(directory), L"", items, 0, Vantorel::ApparentSizes(),
                         &listener);
            out += Flat(items) + "\n" + Joined(listener.Lines);
        }
        return out;
    });
    if (!seen) {
        GTEST_SKIP() << VantorelTest::kCannotRefuse;
    }
    // A folder that cannot be opened is still an item, of the size of an empty one; a file that
    // cannot be looked up is none. The directory named is reported as it was typed.
    EXPECT_EQ(*seen,
              "a.txt=10 listable=0 locked=0 partly=20 z=5 \n"
              "/data/listable/file: Permission denied\n"
              "/data/locked: Permission denied\n"
              "/data/partly/shut: Permission denied\n"
              "\n"
              "/data/locked: Permission denied\n"
              "\n"
              "/data/listable/file: Permission denied\n");
}

// A model that counts a file as ten times its bytes plus one, and a folder as its bytes plus
// 1,000 per directory; it keeps what each measure was told, by the folder it measured.
class TRecordingModel : public Vantorel::TSizeModel {
  public:
    std::uint64_t EntryItem(std::wstring_view name, std::uint64_t bytes) const override {
        if (OnEntryItem) {
            OnEntryItem(name);
        }
        return bytes > (UINT64_MAX - 1) / 10 ? UINT64_MAX : bytes * 10 + 1;
    }

    std::unique_ptr<Kvetra::TTreeMeasure> NewMeasure() const override {
        return std::make_unique<TMeasure>(*this);
    }

    std::uint64_t FixedOverhead() const override { return 0; }

    std::function<void(std::wstring_view)> OnEntryItem;
    mutable std::mutex Mutex;
    mutable std::map<std::string, std::string> Logs;

  private:
    class TMeasure : public Kvetra::TTreeMeasure {
      public:
        explicit TMeasure(const TRecordingModel& model) : Model(model) {}
        ~TMeasure() override {
            const std::lock_guard lock(Model.Mutex);
            Model.Logs[First] = Log;
        }
        void EnterDirectory(std::wstring_view name) override {
            if (First.empty()) {
                First = WideToNative(name);
            }
            Log += "+" + WideToNative(name) + " ";
            Sum += 1000;
        }
        void Entry(std::wstring_view name, std::uint64_t bytes) override {
            Log += WideToNative(name) + ":" + std::to_string(bytes) + " ";
            Sum += bytes;
        }
        void LeaveDirectory() override { Log += "- "; }
        std::uint64_t Total() const override { return Sum; }

      private:
        const TRecordingModel& Model;
        std::string First;
        std::string Log;
        std::uint64_t Sum = 0;
    };
};

TEST(ItemCollection, TheSizeModelSizesEveryFileAndMeasuresEveryFolderInWalkOrder) {
    TTempDir tree;
    const std::string root = tree.MakeDir("data");
    tree.MakeFile("data/a.bin", 10);
    tree.MakeFile("data/b/x", 100);
    tree.MakeFile("data/b/c/y", 150);
    tree.MakeDir("data/b/c/d");
    tree.MakeLink("data/b/c/link", "..");
    tree.MakeDir("data/e");
    tree.MakeLink("data/f", "b");  // a link is an entry, sized like a file
    TRecordingModel model;
    std::vector<TItem> items;
    CollectItems(NativeToWide(root), L"", items, 0, model);
    EXPECT_EQ(Flat(items), "a.bin=101 b=3252 e=1000 f=11 ");
    const std::map<std::string, std::string> expected = {
        {"b", "+b +c +d - link:2 y:150 - x:100 - "},
        {"e", "+e - "},
    };
    EXPECT_EQ(model.Logs, expected);
}

TEST(ItemCollection, ProgressCountsEveryEntryAndNamesEveryDirectoryRead) {
    TTempDir tree;
    const std::string root = tree.MakeDir("data");
    tree.MakeFile("data/f1", 1);
    tree.MakeFile("data/s/g", 2);
    tree.MakeFile("data/s/t/h", 4);
    tree.MakeDir("data/s/t/u");
    tree.MakeDir("data/v");
    TRecordingListener listener(tree.Path());
    std::vector<TItem> items;
    CollectItems(NativeToWide(root), L"", items, 0, Vantorel::ApparentSizes(), &listener);
    EXPECT_EQ(listener.Lines, std::vector<std::string>{});
    EXPECT_EQ(listener.MostEntries, 7u);  // f1 s v, and below s: g t h u
    EXPECT_EQ(listener.MostBytes, 7u);
    EXPECT_EQ(listener.Directories,
              (std::set<std::string>{"/data", "/data/s", "/data/s/t", "/data/s/t/u", "/data/v"}));
}

// The deterministic form of a race: the directory is listed, then, while its entries are turned
// into items, a subdirectory is swapped for a link to a directory holding a huge file (or to the
// root of the file system). Walking it must not follow the link.
TEST(ItemCollection, ASubdirectorySwappedForALinkBeforeItIsWalkedIsNeverFollowed) {
    TTempDir tree;
    const std::string root = tree.MakeDir("data");
    tree.MakeFile("data/a", 1);
    tree.MakeFile("data/sub/small", 2);
    tree.MakeFile("far/huge", 1LL << 40);
    for (const std::string& target : {tree.Path() + "/far", std::string("/")}) {
        SCOPED_TRACE(target);
        TRecordingModel model;
        model.OnEntryItem = [&](std::wstring_view name) {
            if (name == L"a") {
                ASSERT_EQ(std::rename((root + "/sub").c_str(), (tree.Path() + "/aside").c_str()),
                          0);
                tree.MakeLink("data/sub", target);
            }
        };
        TRecordingListener listener(tree.Path());
        std::vector<TItem> items;
        CollectItems(NativeToWide(root), L"", items, 0, model, &listener);
        EXPECT_EQ(Flat(items), "a=11 sub=1000 ");
        EXPECT_EQ(listener.Lines, std::vector<std::string>{"/data/sub: Not a directory"});
        EXPECT_EQ(model.Logs, (std::map<std::string, std::string>{{"sub", "+sub - "}}));
        ASSERT_EQ(::unlink((root + "/sub").c_str()), 0);
        ASSERT_EQ(std::rename((tree.Path() + "/aside").c_str(), (root + "/sub").c_str()), 0);
    }
}

// A measure that fails for the folders named in Failing.
class TFailingModel : public Vantorel::TSizeModel {
  public:
    std::uint64_t EntryItem(std::wstring_view, std::uint64_t bytes) const override { return bytes; }
    std::unique_ptr<Kvetra::TTreeMeasure> NewMeasure() const override {
        return std::make_unique<TMeasure>();
    }
    std::uint64_t FixedOverhead() const override { return 0; }

  private:
    class TMeasure : public Kvetra::TTreeMeasure {
      public:
        void EnterDirectory(std::wstring_view name) override {
            if (name.starts_with(L"fail")) {
                throw std::runtime_error(WideToNative(name));
            }
        }
        void Entry(std::wstring_view, std::uint64_t) override {}
        void LeaveDirectory() override {}
        std::uint64_t Total() const override { return 0; }
    };
};

TEST(ItemCollection, WhatAWalkRaisesIsRaisedInListingOrder) {
    TTempDir tree;
    const std::string root = tree.MakeDir("data");
    for (int i = 0; i < 20; ++i) {
        tree.MakeFile("data/ok" + std::to_string(10 + i) + "/f", 1);
    }
    tree.MakeDir("data/fail2");
    tree.MakeDir("data/fail1/deeper");
    std::vector<TItem> items;
    try {
        CollectItems(NativeToWide(root), L"", items, 0, TFailingModel());
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "fail1");
    }
}

TEST(ItemCollection, ASubdirectoryBeyondTheSigned64BitRangeIsRefused) {
    if (!VantorelTest::CanMakeHugeFiles()) {
        GTEST_SKIP() << VantorelTest::kNoHugeFiles;
    }
    TTempDir tree(VantorelTest::kHugeFileBase);
    const std::string root = tree.MakeDir("data");
    tree.MakeFile("data/fine", INT64_MAX);  // a file of the largest size is still an item
    tree.MakeFile("data/huge/a", INT64_MAX);
    EXPECT_EQ(Collect(root), (std::vector<TItem>{{L"fine", INT64_MAX}, {L"huge", INT64_MAX}}));
    tree.MakeFile("data/huge/b", 1);
    try {
        Collect(root);
        ADD_FAILURE() << "no exception";
    } catch (const Kvetra::TAplThrowException& e) {
        EXPECT_EQ(e.what(), Kvetra::WideToAnsi(L"Размер '" + NativeToWide(root) +
                                               L"/huge' больше 9223372036854775807 B"));
    }
    // A file that the size model makes too large is refused the same way.
    TRecordingModel model;
    std::vector<TItem> items;
    try {
        CollectItems(NativeToWide(root), L"", items, 0, model);
        ADD_FAILURE() << "no exception";
    } catch (const Kvetra::TAplThrowException& e) {
        EXPECT_EQ(e.what(), Kvetra::WideToAnsi(L"Размер '" + NativeToWide(root) +
                                               L"/fine' больше 9223372036854775807 B"));
    }
}

}  // namespace

namespace {

// Each item as "name size", in order.
std::vector<std::string> Described(const std::vector<TItem>& items) {
    std::vector<std::string> described;
    for (const TItem& item : items) {
        described.push_back(WideToNative(item.Name.View()) + " " + std::to_string(item.Size));
    }
    return described;
}

// A folder larger than a medium becomes its entries, in their place, and so again below while a
// piece is a folder still too large; a piece's entry name is its path below the directory, so
// that a list names it whole. Files stay as they are, however large, and so does what fits.
TEST(DivideLargeFolders, FoldersBecomeTheirEntriesUntilEachFitsOrIsAFile) {
    TTempDir tree;
    tree.MakeFile("Photos/a", 100);
    tree.MakeFile("Photos/Years/2019/Jan/p", 600);
    tree.MakeFile("Photos/Years/2019/Feb/p", 500);
    tree.MakeFile("Photos/Years/2020/q", 900);
    tree.MakeFile("Photos/Years/huge", 5000);
    tree.MakeFile("Photos/z", 10);
    tree.MakeDir("Photos/Empty");
    const std::string root = tree.MakeDir("Photos");
    std::vector<TItem> items = Collect(root, L"1\\");
    items.insert(items.begin(), TItem{L"0\\before", 7, 0, 2});
    const std::vector<std::wstring> directories = {NativeToWide(root)};
    const std::vector<Vantorel::TDividedFolder> divided =
        Vantorel::DivideLargeFolders(items, directories, 1000);
    EXPECT_EQ(Described(items),
              (std::vector<std::string>{"0\\before 7", "1\\Empty 0", "1\\Years/2019/Feb 500",
                                        "1\\Years/2019/Jan 600", "1\\Years/2020 900",
                                        "1\\Years/huge 5000", "1\\a 100", "1\\z 10"}));
    ASSERT_EQ(divided.size(), 1u);
    EXPECT_EQ(divided[0].Name, L"1\\Years");
    EXPECT_EQ(divided[0].Pieces, 4u);
    EXPECT_EQ(divided[0].Overhead, 0u);  // apparent sizes: a folder takes nothing of its own
    EXPECT_EQ(Vantorel::EntryName(items[2]), L"Years/2019/Feb");
    EXPECT_TRUE(items[4].Folder);
    EXPECT_FALSE(items[5].Folder);
}

}  // namespace
