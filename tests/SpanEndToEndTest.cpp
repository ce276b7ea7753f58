// The built program with --span: every medium announced and searched in turn, the summary, a list
// per medium, and what Ctrl+C leaves of the lists.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
using VantorelTest::Solution;
using VantorelTest::SourceLineOf;
using VantorelTest::Transcript;
using VantorelTest::TTempDir;

const std::string kHyphens(79, '-');

std::string Announcement(int medium, int unplaced, const std::string& total) {
    return "\n===== Носитель " + std::to_string(medium) +
           " =====\nОсталось разместить файлов/каталогов: " + std::to_string(unplaced) +
           ", всего: " + total + "\n";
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

TEST_F(Span, EachMediumIsFilledInTurnAndTheSummaryProvesTheCount) {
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
    EXPECT_EQ(result.Output,
              Transcript("Желаемый объём:  1000 B\n" + Reading({Films}) + oversized +
                         "\nНачинаем поиск решений...\n" + Announcement(1, 5, "1.94 KB (1985 B)") +
                         Solution("480 B", {"f520"}, "520 B") +
                         Solution("10 B", {"f520", "f470"}, "990 B") +
                         Solution("5 B", {"f500", "f495"}, "995 B") + Announcement(2, 2, "990 B") +
                         Solution("480 B", {"f520"}, "520 B") +
                         Solution("10 B", {"f520", "f470"}, "990 B") + summary));
    // The file that fits on no medium is the only thing left out: named on standard error, with
    // the exit code that says not everything is there.
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Errors,
              "vantorel: '" + Films + "/huge' is larger than a medium and is left out\n");
    // Medium 1's list takes the empty file along: every item is on exactly one medium.
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/medium1.list"),
              ListOf(Films, {"f500", "f495", "empty"}));
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/medium2.list"), ListOf(Films, {"f520", "f470"}));
    EXPECT_FALSE(PathExists(Tree.Path() + "/medium3.list"));
}

// Filling one medium after another takes five media where four will do: the last media are packed
// anew, their lists rewritten, and the fifth list, no longer needed, removed.
TEST_F(Span, ABetterPlanRewritesTheListsOfTheMediaItChanges) {
    const std::pair<const char*, int> items[] = {{"a", 30}, {"b", 24}, {"c", 20},
                                                 {"d", 17}, {"e", 15}, {"f", 11},
                                                 {"g", 7},  {"h", 4},  {"i", 1}};
    for (const auto& [name, size] : items) {
        Tree.MakeFile(std::string("Films/") + name, size);
    }
    const std::string pattern = Tree.Path() + "/m%d-of-set.list";
    const VantorelTest::TRunResult result = RunVantorel({"-s", "-o", pattern, Films, "34"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Output.find("Использовано носителей: 4\n"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/m1-of-set.list"), ListOf(Films, {"a", "h"}));
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/m2-of-set.list"), ListOf(Films, {"b", "g", "i"}));
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/m3-of-set.list"), ListOf(Films, {"c", "f"}));
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/m4-of-set.list"), ListOf(Films, {"d", "e"}));
    EXPECT_FALSE(PathExists(Tree.Path() + "/m5-of-set.list"));
}

TEST_F(Span, AListNameWithoutTheMediumNumberIsRefusedBeforeReading) {
    const VantorelTest::TRunResult result =
        RunVantorel({"--span", "--output=plan.list", Films, "1000"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(MaskTimes(result.Output),
              Transcript(Record("main/Options.cpp",
                                SourceLineOf("main/Options.cpp", {"'--span'", "RaiseAplError"}),
                                "С '--span' имя файла для '--output' должно содержать %d (номер "
                                "носителя): 'plan.list'")));
}

// Ctrl+C during the search for medium 2: medium 1's list is complete, medium 2's holds its last
// report.
TEST_F(Span, CtrlCLeavesEarlierListsCompleteAndTheCurrentOneAtItsLastReport) {
    // Medium 1 is filled exactly by one item; medium 2's six hundred items all fit, so its first
    // descent writes over a megabyte of reports and the program is still at work when the signal
    // comes, in the middle of one of its reports.
    Tree.MakeFile("Films/big", 2000000);
    for (int i = 0; i < 600; ++i) {
        Tree.MakeFile("Films/f" + std::to_string(1000 + i), 1000 + i);
    }
    const std::string pattern = Tree.Path() + "/m%d.list";
    VantorelTest::TRunOptions options;
    options.InterruptAfter = "\nf1500\n";
    options.Patience = std::chrono::seconds(20);
    const VantorelTest::TRunResult result =
        VantorelTest::RunVantorelWith({"-s", "-o", pattern, Films, "2000000"}, options);
    EXPECT_EQ(result.Signal, SIGINT);
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/m1.list"), ListOf(Films, {"big"}));
    const std::size_t last = result.Output.rfind("Осталось не использованно: ");
    ASSERT_NE(last, std::string::npos);
    std::istringstream lines(result.Output.substr(last));
    std::string line;
    std::getline(lines, line);
    std::vector<std::string> names;
    while (std::getline(lines, line) && line.rfind("Всего: ", 0) != 0) {
        names.push_back(line);
    }
    EXPECT_GT(names.size(), 1u);
    EXPECT_EQ(ReadWholeFile(Tree.Path() + "/m2.list"), ListOf(Films, names));
    EXPECT_FALSE(PathExists(Tree.Path() + "/m3.list"));
}

}  // namespace
