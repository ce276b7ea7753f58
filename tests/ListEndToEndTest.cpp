// The built program's list files under attack and at the edges: hostile names, odd targets (pipes,
// devices, links, directories, a list inside a directory being read), a link planted where the
// temporary file goes, runs ended at random moments by a failed write or a signal, names the disc
// cannot keep, and --brief.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Support/TestSupportPosix.h"
#include "Support/Transcripts.h"

namespace {

using VantorelTest::MaskTimes;
using VantorelTest::PathExists;
using VantorelTest::Reading;
using VantorelTest::ReadWholeFile;
using VantorelTest::Record;
using VantorelTest::RunVantorel;
using VantorelTest::Searched;
using VantorelTest::Solution;
using VantorelTest::SourceLineOf;
using VantorelTest::Transcript;
using VantorelTest::TTempDir;

const char kPrompt[] = "\nPress any Key...\n";

std::string TargetRecord(const char* raiser, const std::string& message) {
    return Record("main/lists/OutputTarget.cpp",
                  SourceLineOf("main/lists/OutputTarget.cpp", {raiser, "RaiseAplError"}), message);
}

std::string ListRecord(const char* raiser, const std::string& message) {
    return Record("main/lists/ListLines.cpp",
                  SourceLineOf("main/lists/ListLines.cpp", {raiser, "RaiseAplError"}), message);
}

// The names listed by the last whole report in a run's output: a report counts once its total is
// there (a failed write may have left part of the next one).
std::vector<std::string> LastReportNames(const std::string& output) {
    const std::string header = "Осталось не использованно: ";
    const std::string total = "\nВсего: ";
    const std::size_t end = output.rfind(total);
    if (end == std::string::npos || output.find('\n', end + 1) == std::string::npos) {
        return {};
    }
    const std::size_t start = output.rfind(header, end);
    std::istringstream lines(output.substr(start, end - start));
    std::string line;
    std::getline(lines, line);  // the header's line
    std::vector<std::string> names;
    while (std::getline(lines, line)) {
        names.push_back(line);
    }
    return names;
}

std::string LinesBelow(const std::string& directory, const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        list += directory + "/" + name + "\n";
    }
    return list;
}

bool IsFifo(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

class Lists : public testing::Test {
  protected:
    TTempDir Tree;
    std::string Films = Tree.MakeDir("Films");
    std::string Music = Tree.MakeDir("Music");
    std::string List = Tree.Path() + "/plan.list";

    // Six hundred items that all fit: the first descent alone shows six hundred reports, over a
    // megabyte, the j-th of them ending with the item f(1600 - j).
    void MakeSixHundred() {
        for (int i = 0; i < 600; ++i) {
            Tree.MakeFile("Films/f" + std::to_string(1000 + i), 1000 + i);
        }
    }
};

// A line feed in a name would make a list of lines name other paths (photo.jpg + LF + etc makes a
// line "etc", and rsync copies all of /etc): such a name that could be chosen ends the run before
// the search, pointing to -0; one that can never fit is no danger. A graft-point list refuses it
// as early.
TEST_F(Lists, ALineFeedInANameThatCouldBeChosenIsRefusedBeforeTheSearch) {
    Tree.MakeFile("Films/a", 520);
    Tree.MakeFile("Films/photo.jpg\netc", 470);
    Tree.MakeFile("Films/too big\nto fit", 5000);
    for (const char* form : {"-o", "-go"}) {
        SCOPED_TRACE(form);
        const VantorelTest::TRunResult result = RunVantorel({form, List, Films, "1000"});
        EXPECT_EQ(result.ExitCode, 1);
        const std::string record =
            std::string(form) == "-o"
                ? ListRecord("void RaiseLineFeed",
                             "Путь '" + Films +
                                 "/photo.jpg?etc' содержит перевод строки, и список по строкам его "
                                 "не передаст: используйте -0 (--null)")
                : ListRecord("void RaiseUncarried",
                             "Путь '" + Films +
                                 "/photo.jpg?etc' нельзя записать в список для xorriso -path-list");
        EXPECT_EQ(MaskTimes(result.Output),
                  Transcript("Желаемый объём:  1000 B\n" + Reading({Films}) + record));
        EXPECT_FALSE(PathExists(List));
    }
    // Only the item that can never fit holds one: no danger, the run goes on.
    std::filesystem::remove(Films + "/photo.jpg\netc");
    const VantorelTest::TRunResult result = RunVantorel({"-o", List, Films, "1000"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(ReadWholeFile(List), Films + "/a\n");
}

// A named pipe with a reader gets the final list, once, and stays a pipe; so does a device. With
// /dev/stdout the list follows the reports on standard output itself.
TEST_F(Lists, APipeOrADeviceIsWrittenIntoAndNeverReplaced) {
    Tree.MakeFile("Films/f520", 520);
    Tree.MakeFile("Films/f470", 470);
    Tree.MakeFile("Films/f500", 500);
    Tree.MakeFile("Films/f495", 495);
    const std::string expected = LinesBelow(Films, {"f500", "f495"});

    const std::string fifo = Tree.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::future<std::string> reader =
        std::async(std::launch::async, [&fifo] { return ReadWholeFile(fifo); });
    VantorelTest::TRunResult result = RunVantorel({"-o", fifo, Films, "1000"});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    if (reader.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // The reader waits for a writer that never comes: be that writer, so that it ends.
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        ADD_FAILURE() << "the pipe's reader got nothing";
    }
    EXPECT_EQ(reader.get(), expected);
    EXPECT_TRUE(IsFifo(fifo));

    result = RunVantorel({"-o", "/dev/stdout", Films, "1000"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output,
              Transcript("Желаемый объём:  1000 B\n" + Reading({Films}) +
                         "\nНачинаем поиск решений...\n" + Solution("480 B", {"f520"}, "520 B") +
                         Solution("10 B", {"f520", "f470"}, "990 B") +
                         Solution("5 B", {"f500", "f495"}, "995 B") + expected +
                         "\nПоиск закончен. Последнее решение оптимальное.\n"));

    // A device of its own, the null device's twin (only root may make one).
    const std::string device = Tree.Path() + "/null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        result = RunVantorel({"-o", device, Films, "1000"});
        EXPECT_EQ(result.ExitCode, 0);
        struct stat info {};
        ASSERT_EQ(::lstat(device.c_str(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device was replaced";
    }
}

// A link is followed to the file it leads to, which is replaced (or made); the link stays. A
// directory is refused before anything is read.
TEST_F(Lists, ALinkIsFollowedAndKeptAndADirectoryIsRefused) {
    Tree.MakeFile("Films/a", 100);
    const std::string kept = Tree.MakeDir("lists") + "/kept.list";
    std::ofstream(kept) << "old\n";
    ::chmod(kept.c_str(), 0600);
    const std::string link = Tree.Path() + "/link.list";
    std::filesystem::create_symlink("lists/kept.list", link);
    EXPECT_EQ(RunVantorel({"-o", link, Films, "1000"}).ExitCode, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(kept), Films + "/a\n");
    struct stat info {};
    ASSERT_EQ(::stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the list lost its owner's permissions";

    const std::string dangling = Tree.Path() + "/dangling.list";
    std::filesystem::create_symlink("lists/new.list", dangling);
    EXPECT_EQ(RunVantorel({"-o", dangling, Films, "1000"}).ExitCode, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/lists/new.list"), Films + "/a\n");

    const std::string folder = Tree.MakeDir("a folder");
    const VantorelTest::TRunResult result = RunVantorel({"-o", folder, Films, "1000"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(MaskTimes(result.Output),
              Transcript("Желаемый объём:  1000 B\n" +
                         TargetRecord("void RaiseWriteError", "Не удалось записать список '" +
                                                                  folder + "': Is a directory")));
}

// The temporary file is created anew under a name nobody can guess: links planted at the names a
// process could once expect lead nowhere, and the file they point to stays as it was. A list name
// as long as a name may be still gets its temporary file.
TEST_F(Lists, TheTemporaryFileIsNeitherPredictableNorFollowedNorTooLong) {
    Tree.MakeFile("Films/a", 100);
    const std::string victim = Tree.Path() + "/victim";
    std::ofstream(victim) << "precious\n";
    for (pid_t pid = ::getpid(); pid < ::getpid() + 300; ++pid) {
        std::filesystem::create_symlink(victim, List + ".vantorel-" + std::to_string(pid) + ".tmp");
    }
    EXPECT_EQ(RunVantorel({"-o", List, Films, "1000"}).ExitCode, 0);
    EXPECT_EQ(ReadWholeFile(victim), "precious\n");
    EXPECT_EQ(ReadWholeFile(List), Films + "/a\n");

    const std::string longest = Tree.Path() + "/" + std::string(250, 'l') + ".list";
    const VantorelTest::TRunResult result = RunVantorel({"-o", longest, Films, "1000"});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(ReadWholeFile(longest), Films + "/a\n");
}

// A list inside a directory being read would be read with it: as an item that the list may then
// overwrite, or as part of a folder's size. Both are refused before reading, and nothing changes.
TEST_F(Lists, AListInsideADirectoryBeingReadIsRefused) {
    Tree.MakeFile("Films/f3", 300);
    Tree.MakeFile("Films/deep/x", 10);
    for (const std::string& inside : {Films + "/f3", Films + "/deep/new.list", Films + "/new"}) {
        SCOPED_TRACE(inside);
        const VantorelTest::TRunResult result = RunVantorel({"-o", inside, Music, Films, "1000"});
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(
            MaskTimes(result.Output),
            Transcript("Желаемый объём:  1000 B\n" +
                       TargetRecord("void RaiseInsideDirectory",
                                    "Список '" + inside + "' лежит внутри каталога '" + Films +
                                        "', который читается: он стал бы одним из файлов или "
                                        "изменил бы их размер")));
    }
    EXPECT_EQ(std::filesystem::file_size(Films + "/f3"), 300u);
    EXPECT_FALSE(PathExists(Films + "/new"));
    // Reached through a link, it is the same folder.
    std::filesystem::create_directory_symlink(Films, Tree.Path() + "/via");
    EXPECT_EQ(RunVantorel({"-o", Tree.Path() + "/via/f3", Films, "1000"}).ExitCode, 1);
    EXPECT_EQ(std::filesystem::file_size(Films + "/f3"), 300u);
}

// Standard output that fails at a random point (a quota reached): the run ends with exit code 1,
// and the list holds the items of the last report that was written whole.
TEST_F(Lists, AFailedOutputAtAnyMomentLeavesTheListOfTheLastReportWritten) {
    MakeSixHundred();
    std::mt19937_64 random(19);
    const std::string output = Tree.Path() + "/output";
    for (int run = 0; run < 4; ++run) {
        VantorelTest::TRunOptions options;
        options.Output = VantorelTest::TOutput::File;
        options.OutputFile = output;
        options.FileSizeLimit = 200'000 + static_cast<long long>(random() % 900'000);
        SCOPED_TRACE(options.FileSizeLimit);
        ::unlink(List.c_str());
        const VantorelTest::TRunResult result =
            VantorelTest::RunVantorelWith({"-o", List, Films, "1000000"}, options);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Errors, "vantorel: cannot write to standard output: File too large\n");
        const std::vector<std::string> names = LastReportNames(result.Output);
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(ReadWholeFile(List), LinesBelow(Films, names));
    }
}

// SIGINT, SIGTERM or SIGHUP at a random report: the list equals the last whole report shown.
TEST_F(Lists, AnEndingSignalAtAnyMomentLeavesTheListOfTheLastReport) {
    MakeSixHundred();
    std::mt19937_64 random(23);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        const int report = 1 + static_cast<int>(random() % 400);
        SCOPED_TRACE(std::to_string(signalNumber) + " after report " + std::to_string(report));
        ::unlink(List.c_str());
        VantorelTest::TRunOptions options;
        options.InterruptAfter = "f" + std::to_string(1600 - report) + "\nВсего: ";
        options.InterruptSignal = signalNumber;
        const VantorelTest::TRunResult result =
            VantorelTest::RunVantorelWith({"-o", List, Films, "1000000"}, options);
        EXPECT_EQ(result.Signal, signalNumber);
        const std::vector<std::string> names = LastReportNames(result.Output);
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(ReadWholeFile(List), LinesBelow(Films, names)) << result.Errors;
    }
}

// The closing prompt is written like every other line: when it cannot be, the run says so and ends
// with exit code 1.
TEST_F(Lists, AFailedPromptIsAFailure) {
    Tree.MakeFile("Films/a", 100);
    const std::string output = Tree.Path() + "/output";
    VantorelTest::TRunOptions options;
    options.Output = VantorelTest::TOutput::File;
    options.OutputFile = output;
    const std::string whole = VantorelTest::RunVantorelWith({Films, "1000"}, options).Output;
    ASSERT_GT(whole.size(), sizeof kPrompt);
    options.FileSizeLimit = static_cast<long long>(whole.size() - (sizeof kPrompt - 1));
    const VantorelTest::TRunResult result = VantorelTest::RunVantorelWith({Films, "1000"}, options);
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Errors, "vantorel: cannot write to standard output: File too large\n");
    EXPECT_EQ(result.Output + kPrompt, whole);
}

// Items of the same name from different directories would overwrite each other when the list is
// copied into one folder: each such name is said on standard error. Graft points give them names
// of their own instead. Items of size 0 go into the list with the choice, and that is said too.
TEST_F(Lists, SameNamesAreSaidAndEmptyItemsGoWithTheChoice) {
    Tree.MakeFile("Films/DCIM/a.jpg", 300);
    Tree.MakeFile("Music/DCIM/b.jpg", 200);
    Tree.MakeFile("Films/notes.txt", 10);
    Tree.MakeFile("Music/notes.txt", 20);
    Tree.MakeFile("Music/empty", 0);
    Tree.MakeDir("Music/nothing");
    VantorelTest::TRunResult result = RunVantorel({"-o", List, Films, Music, "1000"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(ReadWholeFile(List),
              LinesBelow(Films, {"DCIM"}) + LinesBelow(Music, {"DCIM", "notes.txt"}) +
                  LinesBelow(Films, {"notes.txt"}) + LinesBelow(Music, {"empty", "nothing"}));
    EXPECT_EQ(result.Errors,
              "vantorel: the list also holds the 2 items of size 0, which take no room\n"
              "vantorel: the list holds 2 items named 'DCIM' (from directories 1 and 2): copied "
              "into one folder, they would overwrite each other\n"
              "vantorel: the list holds 2 items named 'notes.txt' (from directories 1 and 2): "
              "copied into one folder, they would overwrite each other\n");
    result = RunVantorel({"-g", "-o", List, Films, Music, "1000"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Errors,
              "vantorel: the list also holds the 2 items of size 0, which take no room\n");
}

// The README's recipe for a card, run for real: the directories named relative to where rsync
// runs, every chosen file arrives, same-named items of two directories included.
TEST_F(Lists, TheCopyRecipeLosesNoFile) {
    if (!VantorelTest::HaveProgram("rsync")) {
        GTEST_SKIP() << "rsync is not installed (Debian: apt-get install rsync)";
    }
    for (const std::string file : {"Films/DCIM/a.jpg", "Films/DCIM/b.jpg", "Music/DCIM/a.jpg",
                                   "Films/notes.txt", "Music/notes.txt"}) {
        std::ofstream(Tree.MakeFile(file, 0)) << file;  // each its own content
    }
    const VantorelTest::TRunResult result =
        RunVantorel({"-q", "-o", "card.list", "Films", "Music", "64Gb"}, {}, Tree.Path());
    ASSERT_EQ(result.ExitCode, 0) << result.Output;
    const std::string card = Tree.MakeDir("card");
    ASSERT_EQ(std::system(("cd '" + Tree.Path() + "' && rsync -a -r --files-from=card.list ./ '" +
                           card + "/'")
                              .c_str()),
              0);
    for (const std::string file : {"Films/DCIM/a.jpg", "Films/DCIM/b.jpg", "Music/DCIM/a.jpg",
                                   "Films/notes.txt", "Music/notes.txt"}) {
        EXPECT_EQ(ReadWholeFile(card + "/" + file), file);
    }
}

// Graft-point names are what xorriso keeps: at most 255 bytes with the directory's number, and
// distinct when letter case is ignored, so that the disc holds every chosen item whole.
TEST_F(Lists, GraftPointNamesStayWithinWhatTheDiscKeeps) {
    if (!VantorelTest::HaveProgram("xorriso")) {
        GTEST_SKIP() << "xorriso is not installed (Debian: apt-get install xorriso), so no image "
                        "can be made from the list";
    }
    const std::string longest = std::string(251, 'n') + ".mkv";  // 255 bytes
    Tree.MakeFile("Films/" + longest, 100);
    Tree.MakeFile("Music/" + longest, 200);
    Tree.MakeFile("Films/Film.mkv", 300);
    Tree.MakeFile("Music/FILM.MKV", 400);
    const VantorelTest::TRunResult result = RunVantorel({"-g", "-o", List, Films, Music, "2000"});
    ASSERT_EQ(result.ExitCode, 0) << result.Output;
    const std::string shortened = std::string(247, 'n') + " (2).mkv";
    EXPECT_EQ(ReadWholeFile(List), "/FILM (2).MKV=" + Music + "/FILM.MKV\n/Film.mkv=" + Films +
                                       "/Film.mkv\n/" + shortened + "=" + Music + "/" + longest +
                                       "\n/" + longest + "=" + Films + "/" + longest + "\n");
    const std::string image = Tree.Path() + "/disc.iso";
    const std::string extracted = Tree.Path() + "/extracted";
    const std::string master = "xorriso -as mkisofs -r -J -graft-points -path-list '" + List +
                               "' -o '" + image +
                               "' >/dev/null 2>&1 && xorriso -osirrox on -indev '" + image +
                               "' -extract / '" + extracted + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(master.c_str()), 0);
    for (const auto& [name, size] : std::vector<std::pair<std::string, std::uintmax_t>>{
             {"FILM (2).MKV", 400}, {"Film.mkv", 300}, {shortened, 200}, {longest, 100}}) {
        EXPECT_EQ(std::filesystem::file_size(extracted + "/" + name), size) << name;
    }
}

// Several media of a collection whose folders are larger than a medium: the folders are divided
// into pieces that fit, every list places its pieces at their paths below the top, and the discs
// mastered from the lists hold together exactly the tree that was read, each within the medium.
// A file larger than a medium is the only thing left out, named on standard error, exit code 2.
TEST_F(Lists, DividedFoldersAreRebuiltExactlyOnTheDiscs) {
    if (!VantorelTest::HaveProgram("xorriso")) {
        GTEST_SKIP() << "xorriso is not installed (Debian: apt-get install xorriso)";
    }
    std::mt19937_64 random(31);
    std::map<std::string, long long> files;
    for (const char* folder : {"2019/Jan", "2019/Feb", "2019/Mar", "2020/Summer", "2020"}) {
        for (int k = 0; k < 4; ++k) {
            const std::string file = "Photos/" + std::string(folder) + "/p" + std::to_string(k);
            files[file] = 100'000 + static_cast<long long>(random() % 400'000);
            Tree.MakeFile(file, files[file]);
        }
    }
    Tree.MakeFile("Music/huge.flac", 5'000'000);
    files["Music/small.flac"] = 1000;
    Tree.MakeFile("Music/small.flac", 1000);
    const long long volume = 2'000'000;
    const std::string pattern = Tree.Path() + "/disc%d.list";
    const VantorelTest::TRunResult result = RunVantorel(
        {"-q", "-s", "-i", "-g", "-o", pattern, "Photos", "Music", std::to_string(volume)}, {},
        Tree.Path());
    EXPECT_EQ(result.ExitCode, 2) << result.Output;
    EXPECT_EQ(result.Errors,
              "vantorel: 'Music/huge.flac' is larger than a medium and is left out\n");
    EXPECT_NE(result.Output.find("Каталоги больше носителя разделены на части (сколько частей):\n"
                                 "1\\2019\t3\n1\\2020\t5\n"),
              std::string::npos)
        << result.Output;
    std::map<std::string, long long> found;
    for (int medium = 1; PathExists(Tree.Path() + "/disc" + std::to_string(medium) + ".list");
         ++medium) {
        const std::string list = Tree.Path() + "/disc" + std::to_string(medium) + ".list";
        const std::string image = Tree.Path() + "/disc.iso";
        const std::string extracted = Tree.Path() + "/extracted" + std::to_string(medium);
        ::unlink(image.c_str());
        const std::string master = "cd '" + Tree.Path() +
                                   "' && xorriso -as mkisofs -r -J -iso-level 3 -graft-points "
                                   "-path-list '" +
                                   list + "' -o '" + image +
                                   "' >/dev/null 2>&1 && xorriso -osirrox on -indev '" + image +
                                   "' -extract / '" + extracted + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(master.c_str()), 0) << ReadWholeFile(list);
        EXPECT_LE(std::filesystem::file_size(image), static_cast<std::uintmax_t>(volume))
            << "disc " << medium;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(extracted)) {
            if (entry.is_regular_file()) {
                const std::string path = entry.path().lexically_relative(extracted).string();
                EXPECT_EQ(found.count(path), 0u) << path << " is on two discs";
                found[path] = static_cast<long long>(entry.file_size());
            }
        }
    }
    // The graft points put each item below its directory's own name: "2019/Jan", not
    // "Photos/2019/Jan"; the tree below is the same.
    std::map<std::string, long long> expected;
    for (const auto& [path, size] : files) {
        expected[path.substr(path.find('/') + 1)] = size;
    }
    EXPECT_EQ(found, expected);
}

// The lists of a plan are one set: numbered with the width asked for, and the lists an earlier run
// left beyond this plan removed (each said on standard error), up to the first number missing.
TEST_F(Lists, APlansListsReplaceTheLastPlansWhole) {
    for (const int size : {600, 500, 400, 300}) {
        Tree.MakeFile("Films/f" + std::to_string(size), size);
    }
    for (const char* stale : {"disc03.list", "disc04.list", "disc06.list"}) {
        std::ofstream(Tree.Path() + "/" + stale) << "stale\n";
    }
    const VantorelTest::TRunResult result =
        RunVantorel({"-q", "-s", "-o", Tree.Path() + "/disc%02d.list", Films, "1000"});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/disc01.list"), LinesBelow(Films, {"f600", "f400"}));
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/disc02.list"), LinesBelow(Films, {"f500", "f300"}));
    EXPECT_FALSE(PathExists(Tree.Path() + "/disc03.list"));
    EXPECT_FALSE(PathExists(Tree.Path() + "/disc04.list"));
    EXPECT_TRUE(PathExists(Tree.Path() + "/disc06.list"));
    EXPECT_EQ(result.Errors, "vantorel: removed '" + Tree.Path() +
                                 "/disc03.list', a list of an earlier plan beyond this one's 2 "
                                 "media\nvantorel: removed '" +
                                 Tree.Path() +
                                 "/disc04.list', a list of an earlier plan beyond this one's 2 "
                                 "media\n");
}

// Signals at random moments of runs that replace one plan's lists with another's: whatever the
// moment, the lists there are all of one plan, every item on exactly one of them.
TEST_F(Lists, ASignalAtAnyMomentLeavesTheListsOfOnePlan) {
    std::mt19937_64 random(37);
    std::vector<std::string> all;
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "f" + std::to_string(i);
        Tree.MakeFile("Films/" + name, 1000 + static_cast<long long>(random() % 400'000));
        all.push_back(Films + "/" + name);
    }
    std::sort(all.begin(), all.end());
    const std::string pattern = Tree.Path() + "/plan%d.list";
    const auto listed = [&] {
        std::vector<std::string> paths;
        for (int k = 1; PathExists(Tree.Path() + "/plan" + std::to_string(k) + ".list"); ++k) {
            std::istringstream lines(
                ReadWholeFile(Tree.Path() + "/plan" + std::to_string(k) + ".list"));
            for (std::string line; std::getline(lines, line);) {
                paths.push_back(line);
            }
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    ASSERT_EQ(RunVantorel({"-q", "-s", "-o", pattern, Films, "1000000"}).ExitCode, 0);
    ASSERT_EQ(listed(), all);
    for (int run = 0; run < 6; ++run) {
        // Plans for other volumes, so that two plans' lists would not make one whole.
        const std::string volume = std::to_string(700'000 + 150'000 * (run % 3));
        VantorelTest::TRunOptions options;
        options.InterruptAfter = "Чтение каталога";
        options.InterruptDelay = std::chrono::milliseconds(random() % 400);
        options.InterruptSignal = run % 2 == 0 ? SIGINT : SIGTERM;
        const VantorelTest::TRunResult result =
            VantorelTest::RunVantorelWith({"-q", "-s", "-o", pattern, Films, volume}, options);
        SCOPED_TRACE("run " + std::to_string(run) + ", signal " + std::to_string(result.Signal));
        EXPECT_EQ(listed(), all);
        const std::vector<std::string> leftovers = [&] {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(Tree.Path())) {
                if (entry.path().filename().string().find(".vantorel-") != std::string::npos) {
                    names.push_back(entry.path().filename().string());
                }
            }
            return names;
        }();
        EXPECT_TRUE(leftovers.empty()) << leftovers.front();
    }
}

// Ctrl+C while a plan is being improved keeps the best plan found so far: its lists are written,
// it is shown, saying that the search was stopped, and the program then ends by the signal.
TEST_F(Lists, AStoppedPlanIsShownAndListedWhole) {
    // Items from a quarter to a half of the volume, whose plan the search keeps improving for a
    // while: the signal has a moment to come in.
    std::mt19937_64 random(41);
    for (int i = 0; i < 5000; ++i) {
        Tree.MakeFile("Films/f" + std::to_string(i),
                      250'001 + static_cast<long long>(random() % 250'000));
    }
    const std::string pattern = Tree.Path() + "/plan%d.list";
    bool stopped = false;
    for (const int delay : {10, 40, 100}) {
        VantorelTest::TRunOptions options;
        options.InterruptAfter = "Начинаем поиск решений...\n";
        options.InterruptDelay = std::chrono::milliseconds(delay);
        const VantorelTest::TRunResult result =
            VantorelTest::RunVantorelWith({"-q", "-s", "-o", pattern, Films, "1000000"}, options);
        const std::string used = "Использовано носителей: ";
        const std::size_t summary = result.Output.find(used);
        ASSERT_NE(summary, std::string::npos) << "no plan shown";
        if (result.Output.find("Поиск прерван: показано лучшее распределение из найденных.\n") ==
            std::string::npos) {
            continue;  // the plan was final before the signal came
        }
        stopped = true;
        EXPECT_EQ(result.Signal, SIGINT);
        const std::size_t media = std::stoul(result.Output.substr(summary + used.size()));
        std::size_t lines = 0;
        for (std::size_t k = 1; k <= media; ++k) {
            const std::string list =
                ReadWholeFile(Tree.Path() + "/plan" + std::to_string(k) + ".list");
            lines += static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n'));
        }
        EXPECT_EQ(lines, 5000u);
        EXPECT_FALSE(PathExists(Tree.Path() + "/plan" + std::to_string(media + 1) + ".list"));
        break;
    }
    EXPECT_TRUE(stopped) << "no signal came while the plan was improved";
}

// --brief: no partial solutions, the best one at the end in the same form, then the closing line;
// the list is as without it.
TEST_F(Lists, BriefShowsOnlyTheFinalSelection) {
    for (const int size : {520, 500, 495, 470}) {
        Tree.MakeFile("Films/f" + std::to_string(size), size);
    }
    const VantorelTest::TRunResult result = RunVantorel({"-b", "-o", List, Films, "1000"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output, Transcript("Желаемый объём:  1000 B\n" + Reading({Films}) +
                                        Searched(Solution("5 B", {"f500", "f495"}, "995 B"))));
    EXPECT_EQ(ReadWholeFile(List), LinesBelow(Films, {"f500", "f495"}));
}

// --brief and Ctrl+C during a search that would take very long: the best combination found so far
// is shown and listed, with a closing line that does not claim it is the best, and the program
// ends by the signal.
TEST_F(Lists, BriefAndCtrlCShowTheBestFoundSoFar) {
    if (!VantorelTest::CanMakeHugeFiles()) {
        GTEST_SKIP() << VantorelTest::kNoHugeFiles;
    }
    // Seventy sizes of 56 random bits, for half their total: no method proves such an optimum in
    // seconds.
    const TTempDir huge(VantorelTest::kHugeFileBase);
    const std::string films = huge.MakeDir("Films");
    std::mt19937_64 random(29);
    long long total = 0;
    for (int i = 0; i < 70; ++i) {
        const long long size = static_cast<long long>(random() >> 8);
        huge.MakeFile("Films/f" + std::to_string(i), size);
        total += size;
    }
    VantorelTest::TRunOptions options;
    options.InterruptAfter = "Начинаем поиск решений...\n";
    options.InterruptDelay = std::chrono::milliseconds(700);
    const VantorelTest::TRunResult result = VantorelTest::RunVantorelWith(
        {"-b", "-o", List, films, std::to_string(total / 2)}, options);
    EXPECT_EQ(result.Signal, SIGINT) << result.Output;
    const std::string closing = "\nПоиск прерван. Последнее решение может быть не лучшим.\n";
    ASSERT_GE(result.Output.size(), closing.size());
    EXPECT_EQ(result.Output.substr(result.Output.size() - closing.size()), closing);
    EXPECT_EQ(result.Output.find("Найдено частное решение"),
              result.Output.rfind("Найдено частное решение"))
        << "more than one report";
    const std::vector<std::string> names = LastReportNames(result.Output);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(ReadWholeFile(List), LinesBelow(films, names));
}

}  // namespace
