// The mastered-size model against xorriso itself: trees of sparse files are mastered from a
// graft-point list with `xorriso -as mkisofs -r -J -iso-level 3 -print-size`, and the model's
// figure for the same items (fixed overhead plus the items' sizes) must never be below what
// xorriso reports and only a little above it. The selection tests go the whole way the program
// will: items sized by the model, the best combination for a medium's capacity found by the
// search, the chosen items mastered; the image must fit the medium and leave at most 1% of it
// unused.
//
// xorriso's names depend on the locale (in the C locale every byte of a name is a character of the
// ISO and Joliet names; in a UTF-8 locale every character is), so every tree is mastered in both
// and the model must cover the larger.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Platform/NativeNames.h"
#include "Support/TestSupportPosix.h"
#include "collection/AllocationUnit.h"
#include "collection/IsoSize.h"
#include "lists/GraftPoint.h"
#include "search/Search.h"

namespace {

namespace fs = std::filesystem;
using VantorelTest::TTempDir;
using VantorelTest::Utf8;
using VantorelTest::Wide;

constexpr std::uint64_t kBlock = 2048;
const char* const kNoXorriso =
    "xorriso is not installed (Debian: apt-get install xorriso), so the model cannot be checked "
    "against the images it masters";

bool HaveXorriso() {
    return VantorelTest::HaveProgram("xorriso");
}

// One top-level entry as an item: its name on the disc, its path, its size as the model counts it.
struct TModelItem {
    std::string Name;
    std::string Path;
    std::uint64_t Size = 0;
};

// What a tree holds that the model cannot see: the whole blocks of data of its regular files, and
// how many symbolic links it has.
struct TContents {
    std::uint64_t DataBytes = 0;
    std::uint64_t Links = 0;
};

// An entry's size as the walker hands it over: a symbolic link, a pipe or a device with the size
// the system gives it (its own, not its target's).
std::uint64_t OwnSize(const std::string& path) {
    struct stat data {};
    EXPECT_EQ(::lstat(path.c_str(), &data), 0) << path;
    return static_cast<std::uint64_t>(data.st_size);
}

bool IsRealDirectory(const std::string& path) {
    struct stat data {};
    return ::lstat(path.c_str(), &data) == 0 && S_ISDIR(data.st_mode);
}

std::vector<std::string> SortedNames(const std::string& directory) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsLink(const std::string& path) {
    struct stat data {};
    return ::lstat(path.c_str(), &data) == 0 && S_ISLNK(data.st_mode);
}

// Walks a directory as the walker does: entries in order of their names, byte by byte, a
// subdirectory entered where it is met, links told apart and not followed.
void Walk(const std::string& path, const std::string& name, Kvetra::TTreeMeasure& measure) {
    measure.EnterDirectory(Wide(name));
    for (const std::string& entry : SortedNames(path)) {
        const std::string below = path + "/" + entry;
        if (IsRealDirectory(below)) {
            Walk(below, entry, measure);
        } else if (IsLink(below)) {
            measure.Link(Wide(entry), OwnSize(below));
        } else {
            measure.Entry(Wide(entry), OwnSize(below));
        }
    }
    measure.LeaveDirectory();
}

// Adds up what is below path (a file or a directory).
void Survey(const std::string& path, TContents& contents) {
    struct stat data {};
    ASSERT_EQ(::lstat(path.c_str(), &data), 0) << path;
    if (S_ISDIR(data.st_mode)) {
        for (const std::string& entry : SortedNames(path)) {
            Survey(path + "/" + entry, contents);
        }
    } else if (S_ISREG(data.st_mode)) {
        const auto bytes = static_cast<std::uint64_t>(data.st_size);
        contents.DataBytes += (bytes + kBlock - 1) / kBlock * kBlock;
    } else if (S_ISLNK(data.st_mode)) {
        ++contents.Links;
    }
}

// Every top-level entry of directory as an item sized by the model.
std::vector<TModelItem> ModelItems(const std::string& directory) {
    const Vantorel::TSizeModel& model = Vantorel::IsoSizes();
    std::vector<TModelItem> items;
    for (const std::string& name : SortedNames(directory)) {
        TModelItem& item = items.emplace_back();
        item.Name = name;
        item.Path = directory + "/" + name;
        if (IsRealDirectory(item.Path)) {
            const auto measure = model.NewMeasure();
            Walk(item.Path, name, *measure);
            item.Size = measure->Total();
        } else if (IsLink(item.Path)) {
            item.Size = model.LinkItem(Wide(name), OwnSize(item.Path));
        } else {
            item.Size = model.EntryItem(Wide(name), OwnSize(item.Path));
        }
    }
    return items;
}

std::uint64_t ModelFigure(const std::vector<TModelItem>& items) {
    std::uint64_t total = Vantorel::IsoSizes().FixedOverhead();
    for (const TModelItem& item : items) {
        total += item.Size;
    }
    return total;
}

// What xorriso reports for the image of the items, in bytes, with LC_ALL set to locale.
std::uint64_t MasteredBytes(const std::vector<TModelItem>& items, const std::string& listPath,
                            const std::string& locale) {
    {
        std::ofstream list(listPath, std::ios::binary);
        for (const TModelItem& item : items) {
            const std::optional<std::wstring> line =
                Vantorel::GraftPointLine(Wide(item.Name), Wide(item.Path));
            EXPECT_TRUE(line.has_value()) << item.Path;
            list << Utf8(line.value_or(L"")) << '\n';
        }
    }
    const std::string command = "LC_ALL=" + locale +
                                " xorriso -as mkisofs -r -J -iso-level 3 -graft-points "
                                "-path-list '" +
                                listPath + "' -print-size 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return 0;
    }
    std::string output;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << output;
    std::uint64_t blocks = 0;
    try {
        blocks = std::stoull(output);
    } catch (const std::exception&) {
        ADD_FAILURE() << "xorriso printed no size: '" << output << "'";
    }
    return blocks * kBlock;
}

// The larger of what xorriso makes of the items in the C locale and in a UTF-8 one.
std::uint64_t Mastered(const std::vector<TModelItem>& items, const std::string& workDir) {
    const std::string list = workDir + "/graft-points.list";
    return std::max(MasteredBytes(items, list, "C"), MasteredBytes(items, list, "C.UTF-8"));
}

}  // namespace

namespace {

// A fixed sequence of pseudo-random numbers, the same on every machine.
class TSequence {
  public:
    explicit TSequence(std::uint64_t seed) : State(seed) {}
    // A number from low to high, both included.
    std::uint64_t Between(std::uint64_t low, std::uint64_t high) {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return low + (State >> 17) % (high - low + 1);
    }

  private:
    std::uint64_t State;
};

std::string Repeat(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Builds a tree below root/src and returns that directory.
using TTreeBuilder = std::function<void(const TTempDir& tree)>;

struct TCalibration {
    const char* Name;
    TTreeBuilder Build;
};

// Folders of small files several levels deep, of sizes on and around block boundaries, with empty
// files and empty folders.
void SmallFilesInNestedFolders(const TTempDir& tree) {
    TSequence random(1);
    const int folders = 12;
    for (int f = 0; f < folders; ++f) {
        const std::string top = "src/project-" + std::to_string(f);
        tree.MakeDir(top + "/empty");
        for (int s = 0; s < 4; ++s) {
            const std::string sub = top + "/module" + std::to_string(s) + "/src/detail";
            for (int i = 0; i < 60; ++i) {
                const std::uint64_t size = random.Between(0, 3) == 0 ? 2048 * random.Between(0, 4) +
                                                                           random.Between(0, 2) - 1
                                                                     : random.Between(0, 40000);
                const std::string name = "file_" + std::to_string(i) +
                                         (i % 3 == 0   ? ".txt"
                                          : i % 3 == 1 ? ".c"
                                                       : "");
                tree.MakeFile((i % 2 == 0 ? sub : top + "/module" + std::to_string(s)) + "/" + name,
                              static_cast<long long>(size == UINT64_MAX ? 0 : size));
            }
        }
    }
    for (int i = 0; i < 20; ++i) {
        tree.MakeFile("src/loose-" + std::to_string(i) + ".dat", i * 1024);
    }
}

// Names beyond Joliet's 64 characters and long enough for their Rock Ridge name to continue
// outside the directory record, in ASCII and in Cyrillic, on files and folders, at the top and
// inside.
void LongAndCyrillicNames(const TTempDir& tree) {
    for (const std::size_t length :
         {30, 31, 32, 63, 64, 65, 100, 119, 120, 121, 122, 123, 200, 254, 255}) {
        const std::string ascii(length, 'a' + static_cast<char>(length % 26));
        tree.MakeFile("src/" + ascii, static_cast<long long>(length));
        tree.MakeFile("src/long folder/" + ascii, static_cast<long long>(length * 100));
        tree.MakeDir("src/long folder/dirs/" + ascii);
        const std::string cyrillic = Repeat("ж", length / 2);
        tree.MakeFile("src/" + Repeat("ж", (length - 4) / 2) + ".mkv",
                      static_cast<long long>(length * 1000));
        tree.MakeFile("src/Фильмы/" + cyrillic, 0);
        tree.MakeDir("src/Фильмы/" + Repeat("п", length / 2 - 1) + "/Сезон 1");
    }
    tree.MakeFile("src/Фото 2023/Отпуск в горах — день 1.jpg", 3000000);
    tree.MakeFile("src/Фото 2023/日本の写真.jpg", 2500000);
    tree.MakeFile("src/Фото 2023/" + Repeat("日本", 41) + ".jpg", 2500000);
}

// Names that xorriso's ISO names make equal, so that it numbers them, and names in odd bytes.
void CollidingAndOddNames(const TTempDir& tree) {
    for (int i = 0; i < 150; ++i) {
        tree.MakeFile("src/collide/" + std::string(40, 'z') + std::to_string(i), i);
    }
    for (int i = 0; i < 12; ++i) {
        tree.MakeFile("src/case/x" + std::to_string(i), 1);
        tree.MakeFile("src/case/X" + std::to_string(i), 1);
    }
    tree.MakeFile("src/odd/a=b", 5000);
    tree.MakeFile("src/odd/back\\slash", 5000);
    tree.MakeFile("src/ lead and trail ", 5000);
    tree.MakeFile("src/odd/bad\xff\xfe bytes", 5000);
    tree.MakeFile("src/odd/tab\tand\rreturn", 5000);
    tree.MakeFile("src/equals=in=top", 7000);
    tree.MakeFile("src/odd/.hidden", 10);
    tree.MakeFile("src/odd/...", 10);
    tree.MakeFile("src/odd/x.verylongextension123", 10);
}

// Symbolic links of realistic targets, at the top and below it, one too long for its record, and
// pipes.
void LinksAndPipes(const TTempDir& tree) {
    tree.MakeFile("src/lib/libthing.so.1.2.3", 200000);
    for (int i = 0; i < 40; ++i) {
        tree.MakeLink("src/lib/libthing" + std::to_string(i) + ".so", "libthing.so.1.2.3");
        tree.MakeLink("src/doc/link" + std::to_string(i),
                      "../../share/doc/" + std::string(static_cast<std::size_t>(20 + 5 * i), 'd') +
                          "/changelog.Debian.gz");
    }
    tree.MakeLink("src/absolute", "/usr/share/common-licenses/GPL-3");
    tree.MakeLink("src/lib/slashes", std::string(900, '/'));
    tree.MakeLink("src/top link", "lib/libthing.so.1.2.3");
    const std::string pipe = tree.MakeDir("src/pipes") + "/fifo";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((tree.Path() + "/src/top fifo").c_str(), 0644), 0);
}

// Files of 4 GiB and more, which take several extents, one of them with a long name.
void HugeFiles(const TTempDir& tree) {
    const long long gib = 1LL << 30;
    tree.MakeFile("src/just below 4 GiB.bin", 4 * gib - 2048);
    tree.MakeFile("src/one extent at most.bin", 4 * gib - 1);
    tree.MakeFile("src/4 GiB.bin", 4 * gib);
    tree.MakeFile("src/films/4 GiB and a byte.mkv", 4 * gib + 1);
    tree.MakeFile("src/films/" + Repeat("Фильм ", 20) + ".mkv", 9 * gib + 12345);
    tree.MakeFile("src/films/100 GiB.img", 100 * gib);
}

// A chain of folders deeper than ISO 9660's eight levels, with paths longer than Joliet takes.
void DeepTree(const TTempDir& tree) {
    std::string path = "src/deep";
    for (int level = 0; level < 14; ++level) {
        path += "/level " + std::to_string(level) + " " + std::string(30, 'x');
        tree.MakeFile(path + "/file.txt", level * 1000);
    }
}

const TCalibration kCalibrations[] = {
    {"SmallFilesInNestedFolders", SmallFilesInNestedFolders},
    {"LongAndCyrillicNames", LongAndCyrillicNames},
    {"CollidingAndOddNames", CollidingAndOddNames},
    {"LinksAndPipes", LinksAndPipes},
    {"HugeFiles", HugeFiles},
    {"DeepTree", DeepTree},
};

TEST(IsoSize, NeverBelowWhatXorrisoMastersAndCloseToIt) {
    if (!HaveXorriso()) {
        GTEST_SKIP() << kNoXorriso;
    }
    for (const TCalibration& calibration : kCalibrations) {
        SCOPED_TRACE(calibration.Name);
        TTempDir tree;
        calibration.Build(tree);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        const std::vector<TModelItem> items = ModelItems(tree.Path() + "/src");
        const std::uint64_t model = ModelFigure(items);
        const std::uint64_t mastered = Mastered(items, tree.Path());
        TContents contents;
        for (const TModelItem& item : items) {
            Survey(item.Path, contents);
        }
        // What xorriso spends besides the files' data: its own structures, and a link's record.
        const std::uint64_t metadata = mastered - contents.DataBytes;
        std::cout << calibration.Name << ": model " << model << " B, xorriso " << mastered << " B ("
                  << metadata << " B besides file data), over by "
                  << static_cast<long long>(model - mastered) << " B\n";
        EXPECT_GE(model, mastered);
        // The model's excess: up to 16 blocks in the fixed overhead (the data's start, the path
        // tables' rounding), and the bounds on names, link fields and on packing records in an
        // unknown order, which cost at most about a quarter of the structures and rarely more than
        // one block per directory tree.
        EXPECT_LE(model - std::min(model, mastered), 16 * kBlock + metadata / 4);
    }
}

// A medium: its name and capacity in bytes.
struct TMedium {
    const char* Name;
    std::uint64_t Capacity;
};

// Tens of thousands of small files in folders of a few levels (a source tree, documentation),
// about 1.4 GB in all, for a CD.
void SmallFileFolders(const TTempDir& tree) {
    TSequence random(7);
    // Under the sanitizers half as many files, twice as large.
    const std::uint64_t scale = VantorelTest::kSanitized ? 2 : 1;
    for (int f = 0; f < 30; ++f) {
        const std::string top = "src/package-" + std::to_string(f);
        const std::uint64_t files = random.Between(200, 1300) / scale;
        for (std::uint64_t i = 0; i < files; ++i) {
            const std::string folder =
                top + "/" + std::to_string(i % 7) + (i % 3 == 0 ? "/examples" : "");
            const std::uint64_t size =
                scale * (i % 5 == 0 ? random.Between(0, 3000) : random.Between(1000, 120000));
            tree.MakeFile(folder + "/" + std::string(random.Between(1, 20), 'n') + "_" +
                              std::to_string(i) + (i % 4 == 0 ? "" : ".html"),
                          static_cast<long long>(size));
        }
    }
}

// Photo folders of a few hundred photos each, for a DVD.
void PhotoFolders(const TTempDir& tree) {
    TSequence random(11);
    for (int f = 0; f < 45; ++f) {
        const std::string folder =
            "src/2019-" + std::to_string(10 + f) + " Отпуск, день " + std::to_string(f);
        const std::uint64_t photos = random.Between(20, 160);
        for (std::uint64_t i = 0; i < photos; ++i) {
            tree.MakeFile(folder + "/IMG_" + std::to_string(1000 + i) + ".JPG",
                          static_cast<long long>(random.Between(1500000, 9000000)));
        }
    }
}

// Forty films, for a Blu-ray disc.
void Films(const TTempDir& tree) {
    TSequence random(13);
    for (int f = 0; f < 40; ++f) {
        const std::string name = "src/Film " + std::to_string(f) + " (" + std::to_string(1950 + f) +
                                 ") 1080p" + (f % 3 == 0 ? ".mkv" : ".avi");
        tree.MakeFile(name, static_cast<long long>(random.Between(700000000, 9000000000)));
    }
    tree.MakeFile("src/Сериал/Серия 1.mkv", 1400000000);
    tree.MakeFile("src/Сериал/Серия 2.mkv", 1450000000);
    tree.MakeFile("src/Сериал/subs/Серия 1.srt", 40000);
}

// Nine thousand small files at the top level, more of them fitting on a CD together than whole
// blocks of rounding would allow: the search counts in a smaller unit.
void ManySmallFiles(const TTempDir& tree) {
    TSequence random(17);
    for (int i = 0; i < 9000; ++i) {
        tree.MakeFile("src/part-" + std::to_string(i) + ".dat",
                      static_cast<long long>(random.Between(1000, 200000)));
    }
}

// The best combination the search finds (within a bounded effort) for the capacity, the fixed
// overhead taken off first and the sizes rounded as the program rounds them.
std::vector<TModelItem> Choose(const std::vector<TModelItem>& items, std::uint64_t capacity) {
    std::vector<TModelItem> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TModelItem& a, const TModelItem& b) { return a.Size > b.Size; });
    std::vector<std::int64_t> sizes;
    for (const TModelItem& item : sorted) {
        sizes.push_back(static_cast<std::int64_t>(item.Size));
    }
    Vantorel::TSelection best;
    const auto volume = static_cast<std::int64_t>(capacity - Vantorel::IsoSizes().FixedOverhead());
    // As the program searches: every size rounded up to the unit the room allows.
    std::vector<Vantorel::TItem> rounded;
    for (const std::int64_t size : sizes) {
        rounded.push_back({L"", size});
    }
    Vantorel::RoundToAllocationUnit(rounded, volume);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        sizes[i] = rounded[i].Size;
    }
    Vantorel::SearchSubsets(
        sizes, volume,
        [&best](std::int64_t, const Vantorel::TSelection& selection) { best = selection; }, 200000);
    std::vector<TModelItem> chosen;
    for (const std::size_t i : best) {
        chosen.push_back(sorted[i]);
    }
    return chosen;
}

// Builds the collection, sizes its items with the model, chooses the best combination for each
// medium, masters it: the image must fit the medium and leave at most 1% of it unused.
void CheckSelections(const TTreeBuilder& build, const std::vector<TMedium>& media) {
    if (!HaveXorriso()) {
        GTEST_SKIP() << kNoXorriso;
    }
    TTempDir tree;
    build(tree);
    const std::vector<TModelItem> items = ModelItems(tree.Path() + "/src");
    for (const TMedium& medium : media) {
        SCOPED_TRACE(medium.Name);
        const std::vector<TModelItem> chosen = Choose(items, medium.Capacity);
        const std::uint64_t model = ModelFigure(chosen);
        const std::uint64_t mastered = Mastered(chosen, tree.Path());
        const std::uint64_t unused = medium.Capacity - std::min(mastered, medium.Capacity);
        std::cout << medium.Name << " (" << medium.Capacity << " B): " << chosen.size() << " of "
                  << items.size() << " items, model " << model << " B, xorriso " << mastered
                  << " B, unused " << unused << " B ("
                  << 100.0 * static_cast<double>(unused) / static_cast<double>(medium.Capacity)
                  << "%)\n";
        EXPECT_LE(model, medium.Capacity);
        EXPECT_GE(model, mastered);
        EXPECT_LE(mastered, medium.Capacity);
        EXPECT_LE(unused, medium.Capacity / 100);
    }
}

TEST(IsoSize, SmallFileFoldersChosenForACdFitIt) {
    CheckSelections(SmallFileFolders, {{"CD-R 80 min", 737280000}});
}

TEST(IsoSize, ManySmallFilesChosenForACdFitIt) {
    CheckSelections(ManySmallFiles, {{"CD-R 80 min", 737280000}});
}

TEST(IsoSize, PhotoFoldersChosenForADvdFitIt) {
    CheckSelections(PhotoFolders, {{"DVD+R", 4700372992},
                                   {"DVD-R", 4707319808},
                                   {"DVD+R DL", 8547991552},
                                   {"DVD-R DL", 8543666176}});
}

TEST(IsoSize, FilmsChosenForABluRayDiscFitIt) {
    CheckSelections(Films, {{"BD-R", 25025314816}, {"BD-R DL", 50050629632}});
}

// Runs a shell command; true when it exits with 0.
bool RunShell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(IsoSize, XorrisoPlacesEveryGraftPointLineAtTheRootUnderItsName) {
    if (!HaveXorriso()) {
        GTEST_SKIP() << kNoXorriso;
    }
    TTempDir tree;
    const std::vector<std::string> names = {
        "plain.txt", "a=b",        "back\\slash",       "e\\=q",      "end\\", " lead and trail ",
        "tab\there", "cr\rinside", "bad\xff\xfe bytes", "Фильм 日本", "-dash", "==",
    };
    std::vector<TModelItem> items;
    for (const std::string& name : names) {
        items.push_back({name, tree.MakeFile("src/" + name, 3), 0});
    }
    // A folder is placed as a folder, with what is below it.
    tree.MakeFile("src/folder=x/inner\\file", 5);
    items.push_back({"folder=x", tree.Path() + "/src/folder=x", 0});
    // Placed under another name than its own.
    items.push_back({"renamed", tree.Path() + "/src/plain.txt", 0});
    {
        std::ofstream list(tree.Path() + "/list", std::ios::binary);
        for (const TModelItem& item : items) {
            list << Utf8(Vantorel::GraftPointLine(Wide(item.Name), Wide(item.Path)).value())
                 << '\n';
        }
    }
    ASSERT_TRUE(
        RunShell("cd '" + tree.Path() +
                 "' && xorriso -as mkisofs -r -J -iso-level 3 -graft-points -path-list list "
                 "-o image.iso >/dev/null 2>&1 && xorriso -osirrox on -indev image.iso "
                 "-extract / extracted >/dev/null 2>&1"));
    std::vector<std::string> expected = names;
    expected.push_back("folder=x");
    expected.push_back("renamed");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedNames(tree.Path() + "/extracted"), expected);
    EXPECT_EQ(SortedNames(tree.Path() + "/extracted/folder=x"),
              std::vector<std::string>{"inner\\file"});
    EXPECT_EQ(OwnSize(tree.Path() + "/extracted/renamed"), 3u);
}

}  // namespace
