// The names of the lists of several media, made from the pattern given with --span.
#include <gtest/gtest.h>

#include <string>

#include "lists/ListPattern.h"

namespace {

TEST(ListPattern, NumbersEachMediumAsTheConversionSays) {
    const struct {
        std::wstring Pattern;
        std::size_t Medium;
        std::wstring Path;
    } cases[] = {
        {L"disc%d.list", 7, L"disc7.list"},         {L"disc%02d.list", 7, L"disc07.list"},
        {L"disc%02d.list", 123, L"disc123.list"},   {L"disc%3d.list", 7, L"disc  7.list"},
        {L"100%%-%d/%d.list", 2, L"100%-2/2.list"}, {L"%%d-%d", 1, L"%d-1"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Vantorel::IsListPattern(c.Pattern));
        EXPECT_EQ(Vantorel::MediumListPath(c.Pattern, c.Medium), c.Path);
    }
    for (const std::wstring pattern :
         {L"disc.list", L"disc%%d.list", L"disc%s.list", L"disc%d%", L"%-2d", L"%d%x", L"%99d"}) {
        EXPECT_FALSE(Vantorel::IsListPattern(pattern))
            << std::string(pattern.begin(), pattern.end());
    }
}

}  // namespace
