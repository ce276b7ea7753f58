// The built program with options: help and version, option errors, and the list of the chosen
// items that -o writes, compared with the reports on the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The names listed by the last whole report in a run's output.
std::vector<std::string> LastReportNames(const std::string& output) {
    const std::string header = "Осталось не использованно: ";
    const std::size_t start = output.rfind(header);
    std::vector<std::string> names;
    if (start == std::string::npos) {
        return names;
    }
    std::istringstream lines(output.substr(start));
    std::string line;
    std::getline(lines, line);  // the header's line
    while (std::getline(lines, line) && line.rfind("Всего: ", 0) != 0) {
        names.push_back(line);
    }
    return names;
}

// The byte counts on every line of output that starts with prefix: "N B", or "1.00 KB (N B)".
std::vector<long long> NumbersAfter(const std::string& output, const std::string& prefix) {
    std::vector<long long> numbers;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0) {
            const std::size_t open = line.rfind('(');
            numbers.push_back(
                std::stoll(line.substr(open == std::string::npos ? prefix.size() : open + 1)));
        }
    }
    return numbers;
}

std::string OptionRecord(const char* raiser, const std::string& message) {
    return Record("main/app/Options.cpp",
                  SourceLineOf("main/app/Options.cpp", {raiser, "RaiseAplError"}), message);
}

class Options : public testing::Test {
  protected:
    TTempDir Tree;
    std::string Films = Tree.MakeDir("Films");
    std::string Music = Tree.MakeDir("Music");
};

TEST_F(Options, HelpAndVersionNeedNoPromptAndEndWithZero) {
    for (const char* help : {"-h", "--help", "--he"}) {
        const VantorelTest::TRunResult result = RunVantorel({help, "ignored", "x"});
        EXPECT_EQ(result.ExitCode, 0);
        const std::string expected = std::string(VantorelTest::kBannerUtf8) + "\nПараметры";
        EXPECT_EQ(result.Output.compare(0, expected.size(), expected), 0) << result.Output;
        EXPECT_EQ(result.Output.find("Press any Key"), std::string::npos);
        EXPECT_NE(result.Output.find("  -o, --output=ФАЙЛ "), std::string::npos);
        EXPECT_EQ(result.Output.back(), '\n');
    }
    for (const char* version : {"-V", "--version"}) {
        const VantorelTest::TRunResult result = RunVantorel({version});
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(result.Output, std::string("vantorel ") + VANTOREL_VERSION + "\n");
    }
}

TEST_F(Options, AWrongOptionEndsTheRunWithARecordAndExitCodeOne) {
    VantorelTest::TRunResult result = RunVantorel({"--bogus", Films, "700Mb"});
    EXPECT_EQ(MaskTimes(result.Output),
              Transcript(OptionRecord("void RaiseUnknown",
                                      "Неизвестный параметр '--bogus'. См. vantorel --help")));
    EXPECT_EQ(result.ExitCode, 1);
    result = RunVantorel({"-o"});
    EXPECT_EQ(MaskTimes(result.Output),
              Transcript(OptionRecord("void RaiseMissingValue", "Параметру '-o' нужно значение")));
    EXPECT_EQ(result.ExitCode, 1);
}

TEST_F(Options, TwoDashesEndTheOptionsSoADirectoryMayStartWithADash) {
    const std::string odd = Tree.MakeDir("-odd");
    Tree.MakeFile("-odd/a", 10);
    const VantorelTest::TRunResult result = RunVantorel({"--", "-odd", "1kb"}, {}, Tree.Path());
    EXPECT_EQ(result.Output, Transcript("Желаемый объём:  1.00 KB (1024 B)\n" + Reading({"-odd"}) +
                                        Searched(Solution("1014 B", {"a"}, "10 B"))));
    EXPECT_EQ(result.ExitCode, 0);
}

// Options may follow the directories and the volume, as GNU tools take them, unless
// POSIXLY_CORRECT asks for them first; a minus sign before a digit is a (negative) volume.
TEST_F(Options, OptionsMayStandAnywhereUnlessPosixlyCorrect) {
    Tree.MakeFile("Films/a", 10);
    VantorelTest::TRunResult result = RunVantorel({Films, "1kb", "-q", "--brief"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Output, Transcript("Желаемый объём:  1.00 KB (1024 B)\n" + Reading({Films}) +
                                        Searched(Solution("1014 B", {"a"}, "10 B"))));
    for (const char* volume : {"-5Gb", "-1", "-0"}) {
        SCOPED_TRACE(volume);
        result = RunVantorel({Films, volume});
        EXPECT_EQ(MaskTimes(result.Output), Transcript(VantorelTest::NotPositiveRecord()));
    }
    ::setenv("POSIXLY_CORRECT", "", 1);
    result = RunVantorel({Films, "1kb", "-q"});
    ::unsetenv("POSIXLY_CORRECT");
    EXPECT_EQ(MaskTimes(result.Output), Transcript(VantorelTest::MissingDirectoryRecord("1kb")));
}

// The list holds the last selection shown: the directory as typed, a separator, the entry's own
// name with its exact bytes, for one directory and several.
TEST_F(Options, TheListHoldsTheLastSelectionShownWithExactNames) {
    Tree.MakeFile("Films/520.avi", 520);
    Tree.MakeFile("Films/new\nline", 470);
    Tree.MakeFile("Music/caf\xE9", 480);
    const std::string list = Tree.Path() + "/plan.list";
    VantorelTest::TRunResult result = RunVantorel({"--null", "-o", list, Films, "1000"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(ReadWholeFile(list), Films + "/520.avi" + '\0' + Films + "/new\nline" + '\0');

    // Several directories: the list names real paths, not the labels of the screen; typed with a
    // final separator, a directory is not given a second one. 520 + 480 fill the volume.
    result = RunVantorel({"--null", "--output=" + list, Films, Music + "/", "1000"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Output.find("2\\caf?\n"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(list),
              std::string(Films + "/520.avi") + '\0' + Music + "/caf\xE9" + '\0');
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Tree.Path()),
                            std::filesystem::directory_iterator()),
              3)
        << "a temporary file is left beside the list";
}

// A medium named instead of a number: its exact capacity is the volume, and the items count as the
// disc image holds them, unless --no-iso says otherwise. A name the program does not know is no
// volume.
TEST_F(Options, AMediumByNameIsItsCapacityAsMastered) {
    Tree.MakeFile("Films/a", 1000);
    const std::string volume = "Желаемый объём:  703.12 MB (737280000 B)\n";
    const std::string mastered = "Из них займут структуры ISO 9660:  366.72 KB (375517 B)\n";
    for (const char* name : {"cd80", "CD80", "Cd-R"}) {
        // What the item takes on the disc is the size model's affair: only that it is counted so.
        const VantorelTest::TRunResult result = RunVantorel({Films, name});
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_NE(result.Output.find(volume + mastered + Reading({Films})), std::string::npos)
            << name;
        EXPECT_EQ(result.Output.find("Всего: 1000 B"), std::string::npos) << name;
    }
    VantorelTest::TRunResult result = RunVantorel({"--no-iso", Films, "cd80"});
    EXPECT_EQ(result.Output,
              Transcript(volume + Reading({Films}) +
                         Searched(Solution("703.12 MB (737279000 B)", {"a"}, "1000 B"))));
    result = RunVantorel({Films, "cd81"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(MaskTimes(result.Output), Transcript(VantorelTest::VolumeRecord(
                                            "void RaiseConversionError",
                                            "Ошибка при преобразовании параметра 'cd81' в число")));
}

TEST_F(Options, NothingThatFitsLeavesAnEmptyList) {
    Tree.MakeFile("Films/big", 5000);
    const std::string list = Tree.Path() + "/plan.list";
    std::ofstream(list) << "old content\n";
    const VantorelTest::TRunResult result = RunVantorel({"-o", list, Films, "1000"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(PathExists(list));
    EXPECT_EQ(ReadWholeFile(list), "");
}

// A list that cannot be written is an error before the directories are read, never a silent loss.
TEST_F(Options, AListThatCannotBeWrittenIsAnErrorBeforeReading) {
    const std::string list = Tree.Path() + "/no such folder/plan.list";
    const VantorelTest::TRunResult result = RunVantorel({"-o", list, Films, "1000"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(
        MaskTimes(result.Output),
        Transcript("Желаемый объём:  1000 B\n" +
                   Record("main/lists/OutputTarget.cpp",
                          SourceLineOf("main/lists/OutputTarget.cpp",
                                       {"void RaiseWriteError", "RaiseAplError"}),
                          "Не удалось записать список '" + list + "': No such file or directory")));
}

// Ctrl+C or SIGTERM during a long run of many reports: the list equals the last whole report on
// the screen, however far the search had got.
TEST_F(Options, AnEndingSignalLeavesTheListEqualToTheLastReport) {
    // Six hundred items that all fit: the first descent alone writes over a megabyte of reports,
    // so the program is still at work when the signal comes.
    for (int i = 0; i < 600; ++i) {
        Tree.MakeFile("Films/f" + std::to_string(1000 + i), 1000 + i);
    }
    const std::string list = Tree.Path() + "/plan.list";
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        ::unlink(list.c_str());
        VantorelTest::TRunOptions options;
        options.InterruptAfter = "Всего: ";
        options.InterruptSignal = signalNumber;
        options.Patience = std::chrono::seconds(20);
        const VantorelTest::TRunResult result =
            VantorelTest::RunVantorelWith({"-o", list, Films, "1000000"}, options);
        EXPECT_EQ(result.Signal, signalNumber);
        const std::vector<std::string> names = LastReportNames(result.Output);
        ASSERT_FALSE(names.empty());
        std::string expected;
        for (const std::string& name : names) {
            expected += Films + "/" + name + "\n";
        }
        EXPECT_EQ(ReadWholeFile(list), expected) << result.Errors;
    }
}

// A graft-point list that xorriso takes as it is: every chosen item at the root of the disc under
// its own name, items of the same name from different directories apart, '=' and '\\' escaped.
TEST_F(Options, AGraftPointListMakesTheDiscThatWasChosen) {
    if (!VantorelTest::HaveProgram("xorriso")) {
        GTEST_SKIP() << "xorriso is not installed (Debian: apt-get install xorriso), so no image "
                        "can be made from the list";
    }
    Tree.MakeFile("Films/Music/a.flac", 300);
    Tree.MakeFile("Films/x=y\\z", 100);
    Tree.MakeFile("Music/Music/b.flac", 400);
    Tree.MakeFile("Music/big", 5000);
    const std::string list = Tree.Path() + "/graft.list";
    const VantorelTest::TRunResult result = RunVantorel({"-g", "-o", list, Films, Music, "800"});
    ASSERT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_EQ(ReadWholeFile(list), "/Music (2)=" + Films.substr(0, Films.size() - 5) +
                                       "Music/Music\n/Music=" + Films +
                                       "/Music\n/x\\=y\\\\z=" + Films + "/x\\=y\\\\z\n");
    const std::string image = Tree.Path() + "/disc.iso";
    const std::string extracted = Tree.Path() + "/extracted";
    const std::string master = "xorriso -as mkisofs -r -J -graft-points -path-list '" + list +
                               "' -o '" + image +
                               "' >/dev/null 2>&1 && xorriso -osirrox on "
                               "-indev '" +
                               image + "' -extract / '" + extracted + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(master.c_str()), 0);
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(extracted)) {
        found.push_back(entry.path().lexically_relative(extracted).string() + " " +
                        (entry.is_directory() ? "dir" : std::to_string(entry.file_size())));
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Music (2) dir", "Music (2)/b.flac 400", "Music dir",
                                               "Music/a.flac 300", "x=y\\z 100"}));
}

// Blocks of 2048 bytes that xorriso's image of a graft-point list takes, in bytes; 0 (with a
// failure) when it cannot tell.
std::uint64_t MasteredBytes(const std::string& list) {
    const std::string command =
        "xorriso -as mkisofs -r -J -iso-level 3 -graft-points -path-list '" + list +
        "' -print-size 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    EXPECT_EQ(pipe != nullptr ? ::pclose(pipe) : -1, 0) << command;
    try {
        return std::stoull(output) * 2048;
    } catch (const std::exception&) {
        ADD_FAILURE() << "xorriso printed no size: '" << output << "'";
        return 0;
    }
}

// With --iso the choice counts what the items take on the disc: mastered by xorriso from the list
// the program wrote, it fits an 80-minute CD-R and leaves less than 1% of it unused. Folders of
// many small files, which the byte count alone would overfill the disc with.
TEST_F(Options, ADiscMasteredFromAnIsoChoiceFitsTheMedium) {
    if (!VantorelTest::HaveProgram("xorriso")) {
        GTEST_SKIP() << "xorriso is not installed (Debian: apt-get install xorriso), so no image "
                        "can be mastered";
    }
    const long long capacity = 737280000;
    std::mt19937_64 random(7);
    for (int folder = 0; folder < 30; ++folder) {
        const std::string name = "Films/Folder " + std::to_string(folder);
        const int files = 20 + static_cast<int>(random() % 60);
        for (int file = 0; file < files; ++file) {
            Tree.MakeFile(name + "/photo " + std::to_string(file) + ".jpg",
                          static_cast<long long>(random() % 3000000));
        }
    }
    const std::string list = Tree.Path() + "/cd.list";
    const VantorelTest::TRunResult result =
        RunVantorel({"-q", "--iso", "-g", "-o", list, Films, std::to_string(capacity)});
    ASSERT_EQ(result.ExitCode, 0) << result.Output;
    EXPECT_NE(result.Output.find("Из них займут структуры ISO 9660:  "), std::string::npos);
    // The search counts in whole blocks: thirty items on a CD lose far less than 1% to them. Every
    // total shown is then whole blocks, and the remainders still fall from report to report.
    std::vector<long long> totals = NumbersAfter(result.Output, "Всего: ");
    std::vector<long long> remainders = NumbersAfter(result.Output, "Осталось не использованно: ");
    ASSERT_FALSE(totals.empty());
    for (const long long total : totals) {
        EXPECT_EQ(total % 2048, 0) << total;
    }
    EXPECT_TRUE(std::is_sorted(remainders.rbegin(), remainders.rend()));
    EXPECT_EQ(std::adjacent_find(remainders.begin(), remainders.end()), remainders.end());
    const std::uint64_t image = MasteredBytes(list);
    EXPECT_LE(image, static_cast<std::uint64_t>(capacity));
    EXPECT_GE(image, static_cast<std::uint64_t>(capacity) / 100 * 99);
    // Counted in bytes alone, the same choice overfills the disc.
    const std::string byteList = Tree.Path() + "/bytes.list";
    ASSERT_EQ(RunVantorel({"-q", "-g", "-o", byteList, Films, std::to_string(capacity)}).ExitCode,
              0);
    EXPECT_GT(MasteredBytes(byteList), static_cast<std::uint64_t>(capacity));
}

}  // namespace
