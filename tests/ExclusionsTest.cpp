// Reading back what earlier media hold: the paths of a list in each form the program writes, and
// of a catalog, told apart by their content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/TestSupport.h"
#include "lists/Catalog.h"
#include "lists/Exclusions.h"

namespace {

using Vantorel::TExclusions;

std::vector<std::string> Paths(std::string_view content) {
    std::vector<std::string> paths;
    for (const std::wstring& path : TExclusions::PathsIn(content)) {
        paths.push_back(VantorelTest::Utf8(path));
    }
    return paths;
}

TEST(Exclusions, ReadsEveryFormTheProgramWrites) {
    const struct {
        std::string Content;
        std::vector<std::string> Paths;
    } cases[] = {
        {"", {}},
        // One path per line; a line that is no graft point makes every line a path.
        {"/films/a.mkv\n/films/b=c\nrel/d\n", {"/films/a.mkv", "/films/b=c", "rel/d"}},
        // Zero-ended paths: a line feed is part of a name.
        {std::string("/x/new\nline") + '\0' + "/x/b" + '\0', {"/x/new\nline", "/x/b"}},
        // Graft points: the path after the first unescaped '=', with "\\" and "\=" unescaped.
        {"/a=/films/a\n/x\\=y (2)=/films/x\\=y\n/Photos/2019/Jan=/p/2019/Jan\n/b\\\\=/f/b\\\\\n",
         {"/films/a", "/films/x=y", "/p/2019/Jan", "/f/b\\"}},
        // A catalog: the last field, unescaped; the header and comments are no paths.
        {"# vantorel catalog: whatever\n2026-01-02 10:00:00\t1\t700\t5\t/m/a\\tb\\nc\\\\d\n"
         "# a note\n2026-01-02 10:00:00\t2\t700\t6\t/m/e\n",
         {"/m/a\tb\nc\\d", "/m/e"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Content);
        EXPECT_EQ(Paths(c.Content), c.Paths);
    }
}

TEST(Catalog, TellsItsLinesApart) {
    EXPECT_TRUE(Vantorel::IsCatalogHeader("# vantorel catalog: date and time, ..."));
    EXPECT_FALSE(Vantorel::IsCatalogHeader("# vantorel"));
    EXPECT_EQ(Vantorel::CatalogPath("d\t1\t2\t3\tp\\\\q"), std::optional<std::string>("p\\q"));
    EXPECT_EQ(Vantorel::CatalogPath("d\t1\t2\t3"), std::nullopt);
    EXPECT_EQ(Vantorel::CatalogPath("# d\t1\t2\t3\tp"), std::nullopt);
}

}  // namespace
