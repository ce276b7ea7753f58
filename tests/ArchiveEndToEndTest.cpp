// The built program across runs, as an archive grows: a run leaves out what the lists of earlier
// runs name (in every form the program writes them, pieces of divided folders included), and a
// catalog gathers what each medium holds.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "Support/TestSupportPosix.h"
#include "Support/Transcripts.h"

namespace {

using VantorelTest::MaskTimes;
using VantorelTest::Reading;
using VantorelTest::ReadWholeFile;
using VantorelTest::Record;
using VantorelTest::RunVantorel;
using VantorelTest::Searched;
using VantorelTest::Solution;
using VantorelTest::SourceLineOf;
using VantorelTest::Transcript;
using VantorelTest::TTempDir;

class Archive : public testing::Test {
  protected:
    TTempDir Tree;
    std::string Films = Tree.MakeDir("Films");
    std::string List = Tree.Path() + "/first.list";

    void MakeFilms() {
        for (const int size : {520, 500, 495, 470}) {
            Tree.MakeFile("Films/f" + std::to_string(size), size);
        }
    }
};

// The first run takes f500 and f495; a second one that names its list, in any form, takes what is
// left, and says how much it left out.
TEST_F(Archive, ASecondRunLeavesOutWhatTheFirstListNamesInEveryForm) {
    MakeFilms();
    for (const std::vector<std::string>& form :
         std::vector<std::vector<std::string>>{{"-o"}, {"-0", "-o"}, {"-g", "-o"}}) {
        std::vector<std::string> first = form;
        first.insert(first.end(), {List, Films, "1000"});
        ASSERT_EQ(RunVantorel(first).ExitCode, 0);
        const VantorelTest::TRunResult second = RunVantorel({Films, "1000", "-x", List});
        EXPECT_EQ(second.ExitCode, 0);
        EXPECT_EQ(second.Output,
                  Transcript("Желаемый объём:  1000 B\n" + Reading({Films}) +
                             "Уже записаны, не берутся: файлов/каталогов: 2, всего: 995 B\n" +
                             Searched(Solution("480 B", {"f520"}, "520 B") +
                                      Solution("10 B", {"f520", "f470"}, "990 B"))))
            << form.front();
    }
}

// A folder that --span divided onto several media: the next run leaves out exactly the pieces of
// the media it names, dividing the folder as far as that takes.
TEST_F(Archive, PiecesOfADividedFolderAreLeftOutOneByOne) {
    Tree.MakeFile("Films/Series/S1/e1", 600);
    Tree.MakeFile("Films/Series/S1/e2", 300);
    Tree.MakeFile("Films/Series/S2/e1", 700);
    Tree.MakeFile("Films/Series/S2/e2", 250);
    Tree.MakeFile("Films/single", 400);
    const std::string pattern = Tree.Path() + "/disc%d.list";
    ASSERT_EQ(RunVantorel({"-q", "-s", "-o", pattern, Films, "1000"}).ExitCode, 0);
    const std::string firstDisc = ReadWholeFile(Tree.Path() + "/disc1.list");
    ASSERT_NE(firstDisc.find(Films + "/Series/"), std::string::npos) << firstDisc;
    const VantorelTest::TRunResult next =
        RunVantorel({"-q", "-x", Tree.Path() + "/disc1.list", "-o", List, Films, "100000"});
    ASSERT_EQ(next.ExitCode, 0);
    // Together, the first disc and the next run's choice hold every file once.
    std::vector<std::string> paths;
    std::smatch line;
    std::string both = firstDisc + ReadWholeFile(List);
    for (std::string rest = both; std::regex_search(rest, line, std::regex("[^\n]+"));
         rest = line.suffix()) {
        paths.push_back(line.str());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> expected;
    for (const char* part :
         {"Series/S1/e1", "Series/S1/e2", "Series/S2/e1", "Series/S2/e2", "single"}) {
        expected.push_back(Films + "/" + part);
    }
    // A list may name a folder whole where its files are all in it: count by the files below.
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        for (const std::string& file : expected) {
            if (file == path || file.rfind(path + "/", 0) == 0) {
                files.push_back(file);
            }
        }
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected) << both;
}

// A catalog gathers a line per item of each medium across runs, under one header; a run that
// names it leaves out everything in it. A list that cannot be read ends the run before reading.
TEST_F(Archive, TheCatalogGrowsAcrossRunsAndIsReadBack) {
    MakeFilms();
    const std::string catalog = Tree.Path() + "/archive.tsv";
    ASSERT_EQ(RunVantorel({"--catalog", catalog, Films, "1000"}).ExitCode, 0);
    ASSERT_EQ(RunVantorel({"--catalog=" + catalog, "-x", catalog, Films, "1000"}).ExitCode, 0);
    const std::string text = ReadWholeFile(catalog);
    const std::regex entry(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\t1\t1000\t(\d+)\t([^\n]+)\n)");
    std::vector<std::string> entries;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
         it != std::sregex_iterator(); ++it) {
        entries.push_back((*it)[1].str() + " " + (*it)[2].str());
    }
    EXPECT_EQ(text.rfind("# vantorel catalog", 0), 0u);
    EXPECT_EQ(text.find("# vantorel catalog", 1), std::string::npos);
    EXPECT_EQ(entries,
              (std::vector<std::string>{"500 " + Films + "/f500", "495 " + Films + "/f495",
                                        "520 " + Films + "/f520", "470 " + Films + "/f470"}));
    const VantorelTest::TRunResult all = RunVantorel({"-x", catalog, Films, "1000"});
    EXPECT_EQ(all.Output, Transcript("Желаемый объём:  1000 B\n" + Reading({Films}) +
                                     "Уже записаны, не берутся: файлов/каталогов: 4, всего: 1.94 "
                                     "KB (1985 B)\n" +
                                     Searched()));

    const std::string missing = Tree.Path() + "/no such.list";
    const VantorelTest::TRunResult refused = RunVantorel({"-x", missing, Films, "1000"});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_EQ(MaskTimes(refused.Output),
              Transcript("Желаемый объём:  1000 B\n" +
                         Record("main/lists/Exclusions.cpp",
                                SourceLineOf("main/lists/Exclusions.cpp",
                                             {"void TExclusions::Read", "RaiseAplError"}),
                                "Не удалось прочитать список '" + missing +
                                    "': No such file or directory")));
}

}  // namespace
