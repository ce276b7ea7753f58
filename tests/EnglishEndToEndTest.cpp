// The built program in English, from --help to the summary of several media, asked for with --lang
// or VANTOREL_LANG; and in Russian, byte for byte, whatever the locale, when nobody asks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Support/TestSupportPosix.h"
#include "Support/Transcripts.h"

namespace {

using VantorelTest::MaskTimes;
using VantorelTest::RunVantorel;
using VantorelTest::TTempDir;

const char kEnglishBanner[] =
    "Vantorel v" VANTOREL_VERSION
    "\n"
    "Copyright (C) 2026 The Vantorel developers\n"
    "The program helps to fill the capacity of CD and DVD discs or other media\n"
    "as fully as possible when data is written to them. It reads a directory,\n"
    "works out the size of its files and subdirectories, then finds the\n"
    "combination of files and directories that takes the largest size,\n"
    "but no more than the one given.\n"
    "\n"
    "Usage:\n"
    "      Vantorel \"<Directory 1>\" \"[Directory 2]\" \"[Directory N]\"\n"
    "                      \"<Desired volume>[Tb|Gb|Mb|Kb|b]\"\n"
    "\n"
    "Note:\n"
    "      Since finding the best combination is in general exponentially\n"
    "      hard, the program shows partial solutions as it finds them and MAY\n"
    "      RUN FOR A VERY LONG TIME. If the current solution already suits\n"
    "      you, copy it and close the program\n"
    "      by pressing CTRL+C or CTRL+BREAK.\n"
    "\n";

std::string Solution(const std::string& unused, const std::vector<std::string>& names,
                     const std::string& total) {
    std::string lines = "\n----- A partial solution was found -----\nLeft unused: " + unused + "\n";
    for (const std::string& name : names) {
        lines += name + "\n";
    }
    return lines + "Total: " + total + "\n";
}

class English : public testing::Test {
  protected:
    TTempDir Tree;
    std::string Films = Tree.MakeDir("Films");

    void MakeFilms() {
        for (const int size : {520, 500, 495, 470}) {
            Tree.MakeFile("Films/f" + std::to_string(size), size);
        }
        Tree.MakeFile("Films/huge", 5000);
    }
};

TEST_F(English, HelpIsInEnglish) {
    const VantorelTest::TRunResult result = RunVantorel({"--lang=en", "--help"});
    EXPECT_EQ(result.ExitCode, 0);
    ASSERT_EQ(result.Output.rfind(kEnglishBanner, 0), 0u) << result.Output;
    EXPECT_NE(result.Output.find("Options (anywhere before --):\n"
                                 "  -o, --output=FILE   write the chosen items to FILE"),
              std::string::npos);
    EXPECT_NE(result.Output.find("Exit status: 0 success, 1 failure, 2 not everything could be "
                                 "read.\n"),
              std::string::npos);
}

// A whole run: the volume, the reading, what never fits, every improvement, the closing line.
TEST_F(English, AWholeRunSpeaksEnglish) {
    MakeFilms();
    const VantorelTest::TRunResult result = RunVantorel({Films, "1000", "--lang", "en"});
    const std::string hyphens(79, '-');
    EXPECT_EQ(result.Output,
              std::string(kEnglishBanner) +
                  "Desired volume:  1000 B\nReading directory : " + Films + " ...\n\n" + hyphens +
                  "\nFiles/directories found that will not fit into the given volume:\nhuge\t3.91 "
                  "KB (4000 B)\n" +
                  hyphens + "\n\nStarting the search for solutions...\n" +
                  Solution("480 B", {"f520"}, "520 B") +
                  Solution("10 B", {"f520", "f470"}, "990 B") +
                  Solution("5 B", {"f500", "f495"}, "995 B") +
                  "\nThe search is over. The last solution is optimal.\n" + VantorelTest::kPrompt);
    EXPECT_EQ(result.ExitCode, 0);
}

// Several media with VANTOREL_LANG, to the summary; and an error record.
TEST_F(English, TheEnvironmentAsksForEnglishToo) {
    MakeFilms();
    ::setenv("VANTOREL_LANG", "en_GB.UTF-8", 1);
    const VantorelTest::TRunResult span = RunVantorel({"-s", Films, "1000"});
    const VantorelTest::TRunResult wrong = RunVantorel({Films, "1.5Gb"});
    ::unsetenv("VANTOREL_LANG");
    const std::string hyphens(79, '-');
    EXPECT_NE(span.Output.find("\n" + hyphens +
                               "\nDistribution over the media:\n"
                               "Medium 1: files/directories: 2, total: 995 B, left unused: 5 B\n"
                               "Medium 2: files/directories: 2, total: 990 B, left unused: 10 B\n"
                               "Files/directories that fit on no medium: 1\n"
                               "Media used: 2\n"
                               "Lower bound on the number of media: 2, so no distribution can do "
                               "with fewer media.\n" +
                               hyphens + "\n"),
              std::string::npos)
        << span.Output;
    EXPECT_NE(
        MaskTimes(wrong.Output).find("\tError determining the units of the parameter '1.5Gb'\n\n"),
        std::string::npos)
        << wrong.Output;
}

// Nobody asks: the texts are the Russian ones, byte for byte, whatever the locale says.
TEST_F(English, WithoutAskingTheTextsAreRussianWhateverTheLocale) {
    MakeFilms();
    const std::string russian = RunVantorel({Films, "1000"}).Output;
    ASSERT_NE(russian.find("Поиск закончен. Последнее решение оптимальное."), std::string::npos);
    for (const char* locale : {"en_US.UTF-8", "C", "de_DE.ISO-8859-1"}) {
        ::setenv("LC_ALL", locale, 1);
        ::setenv("LANG", locale, 1);
        EXPECT_EQ(RunVantorel({Films, "1000"}).Output, russian) << locale;
    }
    ::unsetenv("LC_ALL");
    ::unsetenv("LANG");
}

}  // namespace
