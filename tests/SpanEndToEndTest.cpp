// The built program with --span: each medium of the final plan shown once, the summary with the
// bound, a list per medium, and what Ctrl+C leaves of the lists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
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
using VantorelTest::SourceLineOf;
using VantorelTest::Transcript;
using VantorelTest::TTempDir;

const std::string kHyphens(79, '-');

// A medium of the final plan as the output shows it.
std::string Medium(int number, const std::string& unused, const std::vector<std::string>& names,
                   const std::string& total) {
    std::string text = "\n----- Носитель " + std::to_string(number) +
                       " -----\nОсталось не использованно: " + unused + "\n";
    for (const std::string& name : names) {
        text += name + "\n";
    }
    return text + "Всего: " + total + "\n";
}

// The paths of the names, one per line, below directory.
std::string ListOf(const std::string& directory, const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        list += directory + "/" + name + "\n";
    }
    return list;
}

class Span : public testing::Test {
  protected:
    TTempDir Tree;
    std::string Films = Tree.MakeDir("Films");
};

// Each medium of the final plan shown once with its items, fullest first, then the summary; a list
// per medium, the empty file on medium 1's.
TEST_F(Span, ShowsEachMediumOnceAndTheSummaryProvesTheCount) {
    for (const int size : {520, 500, 495, 470}) {
        Tree.MakeFile("Films/f" + std::to_string(size), size);
    }
    Tree.MakeFile("Films/empty", 0);
    Tree.MakeFile("Films/huge", 5000);
    const std::string pattern = Tree.Path() + "/medium%d.list";
    const VantorelTest::TRunResult result = RunVantorel({"--span", "-o", pattern, Films, "1000"});
    const std::string oversized = "\n" + kHyphens +
                                  "\nОбнаружены файлы/каталоги которые не поместятся в заданный "
                                  "объём:\nhuge\t3.91 KB (4000 B)\n" +
                                  kHyphens + "\n";
    const std::string summary =
        "\n" + kHyphens +
        "\nРаспределение по носителям:\n"
        "Носитель 1: файлов/каталогов: 3, всего: 995 B, осталось не использованно: 5 B\n"
        "Носитель 2: файлов/каталогов: 2, всего: 990 B, осталось не использованно: 10 B\n"
        "Файлов/каталогов нулевого размера: 1, они добавлены к носителю 1.\n"
        "Файлов/каталогов, которые не поместятся ни на один носитель: 1\n"
        "Использовано носителей: 2\n"
        "Нижняя граница числа носителей: 2, так что меньшим числом носителей не обойтись ни при "
        "каком распределении.\n" +
        kHyphens + "\n";
    EXPECT_EQ(result.Output, Transcript("Желаемый объём:  1000 B\n" + Reading({Films}) + oversized +
                                        "\nНачинаем поиск решений...\n" +
                                        Medium(1, "5 B", {"f500", "f495", "empty"}, "995 B") +
                                        Medium(2, "10 B", {"f520", "f470"}, "990 B") + summary));
    // The file that fits on no medium is the only thing left out: named on standard error, with
    // the exit code that says not everything is there.
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Errors,
              "vantorel: '" + Films + "/huge' is larger than a medium and is left out\n");
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/medium1.list"),
              ListOf(Films, {"f500", "f495", "empty"}));
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/medium2.list"), ListOf(Films, {"f520", "f470"}));
    EXPECT_FALSE(PathExists(Tree.Path() + "/medium3.list"));
}

// First fit would take five media where four will do: the plan uses four, says that no fewer can
// do, and writes their lists.
TEST_F(Span, FewerMediaThanFirstFitAndTheirLists) {
    const std::pair<const char*, int> items[] = {{"a", 30}, {"b", 24}, {"c", 20},
                                                 {"d", 17}, {"e", 15}, {"f", 11},
                                                 {"g", 7},  {"h", 4},  {"i", 1}};
    for (const auto& [name, size] : items) {
        Tree.MakeFile(std::string("Films/") + name, size);
    }
    const std::string pattern = Tree.Path() + "/m%d-of-set.list";
    const VantorelTest::TRunResult result = RunVantorel({"-s", "-o", pattern, Films, "34"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Output.find("Использовано носителей: 4\nНижняя граница числа носителей: 4, "
                                 "так что"),
              std::string::npos);
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/m1-of-set.list"), ListOf(Films, {"a", "h"}));
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/m2-of-set.list"), ListOf(Films, {"b", "g", "i"}));
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/m3-of-set.list"), ListOf(Films, {"d", "e"}));
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/m4-of-set.list"), ListOf(Films, {"c", "f"}));
    EXPECT_FALSE(PathExists(Tree.Path() + "/m5-of-set.list"));
}

TEST_F(Span, AListNameWithoutTheMediumNumberIsRefusedBeforeReading) {
    const VantorelTest::TRunResult result =
        RunVantorel({"--span", "--output=plan.list", Films, "1000"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(MaskTimes(result.Output),
              Transcript(Record("main/app/Options.cpp",
                                SourceLineOf("main/app/Options.cpp",
                                             {"IsListPattern(*options.Output)", "RaiseAplError"}),
                                "С '--span' имя файла для '--output' должно содержать %d (номер "
                                "носителя): 'plan.list'")));
}

// The lists are written from the final plan before it is shown: Ctrl+C while the media are being
// shown (or none, should the output end first) leaves every list complete, each item on exactly
// one.
TEST_F(Span, ListsAreCompleteBeforeThePlanIsShown) {
    std::vector<std::string> all;
    for (int i = 0; i < 600; ++i) {
        all.push_back("f" + std::to_string(1000 + i));
        Tree.MakeFile("Films/" + all.back(), 1000 + i);
    }
    const std::string pattern = Tree.Path() + "/m%d.list";
    VantorelTest::TRunOptions options;
    options.InterruptAfter = "\n----- Носитель 2 -----\n";
    options.Patience = std::chrono::seconds(20);
    const VantorelTest::TRunResult result =
        VantorelTest::RunVantorelWith({"-s", "-o", pattern, Films, "20000"}, options);
    EXPECT_TRUE(result.Signal == SIGINT || result.ExitCode == 0);
    std::vector<std::string> listed;
    int lists = 0;
    for (int k = 1; PathExists(Tree.Path() + "/m" + std::to_string(k) + ".list"); ++k) {
        ++lists;
        std::istringstream lines(ReadWholeFile(Tree.Path() + "/m" + std::to_string(k) + ".list"));
        for (std::string line; std::getline(lines, line);) {
            listed.push_back(line.substr(line.rfind('/') + 1));
        }
    }
    // 779,700 bytes onto media of 20,000: at least 39 lists.
    EXPECT_GE(lists, 39);
    std::sort(listed.begin(), listed.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(listed, all);
}

}  // namespace
