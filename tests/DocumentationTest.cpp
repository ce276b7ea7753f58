// What the README and the man page show of the program is what it does: the sample error record is
// the one the program prints for the same arguments, and the table of media is the program's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Support/TestSupportPosix.h"
#include "collection/Media.h"

namespace {

using VantorelTest::ReadWholeFile;

std::string Source(const std::string& relative) {
    return ReadWholeFile(std::string(VANTOREL_SOURCE_DIR) + "/" + relative);
}

// The source file and line of the first error record in text.
std::string RecordSite(const std::string& text) {
    std::smatch found;
    if (!std::regex_search(
            text, found, std::regex(R"(\d\d:\d\d:\d\d Kvetra::TAplThrowException (\S+, \d+):)"))) {
        return "";
    }
    return found[1];
}

// The sample record names a directory that is not there: run the program on the same argument, and
// the record it prints must come from the same file and line.
TEST(Documentation, TheSampleErrorRecordIsTheOneTheProgramPrints) {
    const VantorelTest::TRunResult result = VantorelTest::RunVantorel({"/media/films", "700Mb"});
    ASSERT_EQ(result.ExitCode, 1);
    ASSERT_NE(result.Output.find("\tКаталог '/media/films' не найден\n"), std::string::npos)
        << "the sample's directory exists here";
    const std::string site = RecordSite(result.Output);
    ASSERT_FALSE(site.empty());
    const std::string readme = Source("README.md");
    EXPECT_NE(readme.find("Kvetra::TAplThrowException " + site +
                          ":\n\tКаталог '/media/films' не "
                          "найден\n"),
              std::string::npos)
        << "README.md shows another record than " << site;
    EXPECT_EQ(RecordSite(Source("doc/vantorel.1.in")), site);
}

// Every medium of the program's table is in the README's table and the man page's, with the same
// capacity, and neither shows a medium the program does not know.
TEST(Documentation, TheTablesOfMediaAreTheProgramsOwn) {
    std::set<std::pair<std::string, std::int64_t>> known;
    for (const Vantorel::TMediumType& medium : Vantorel::MediumTypes()) {
        known.emplace(medium.Title, medium.Capacity);
    }
    // README: "| DVD+R | `dvd+r` | 4,700,372,992 |"; man page: "DVD+R;dvd+r;4700372992".
    const auto rows = [](const std::string& text, const std::regex& row) {
        std::set<std::pair<std::string, std::int64_t>> found;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), row);
             it != std::sregex_iterator(); ++it) {
            std::string digits = (*it)[2];
            digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
            std::string title = (*it)[1];
            title = std::regex_replace(title, std::regex(R"(\\-)"), "-");
            found.emplace(title, std::stoll(digits));
        }
        return found;
    };
    EXPECT_EQ(
        rows(Source("README.md"), std::regex(R"(\n\| ([^|\n]+?) \| `[^`]+` \| ([0-9,]+) \|)")),
        known);
    EXPECT_EQ(
        rows(Source("doc/vantorel.1.in"), std::regex(R"(\n([^;\n]+);[^;\n]+;([0-9]+)(?=\n))")),
        known);
}

}  // namespace
