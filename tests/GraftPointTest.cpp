// Graft-point lines: the name at the root of the disc, "=", the path, escaped as xorriso reads
// them. That xorriso reads them back as meant is checked in IsoSizeTest.cpp, where it is present.
#include "lists/GraftPoint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Vantorel::GraftPointLine;

struct TLineCase {
    const wchar_t* Name;
    const wchar_t* Path;
    const wchar_t* Line;
};

TEST(GraftPoint, EscapesBackslashAndEqualsInNameAndPath) {
    const TLineCase cases[] = {
        {L"Film.mkv", L"/media/films/Film.mkv", L"/Film.mkv=/media/films/Film.mkv"},
        {L"a=b", L"/x/a=b", L"/a\\=b=/x/a\\=b"},
        {L"back\\slash", L"/x/back\\slash", L"/back\\\\slash=/x/back\\\\slash"},
        {L"e\\=q", L"/x/e\\=q", L"/e\\\\\\=q=/x/e\\\\\\=q"},
        {L"end\\", L"/x/end\\", L"/end\\\\=/x/end\\\\"},
        {L"==", L"rel/==", L"/\\=\\==rel/\\=\\="},
        {L" lead and trail ", L"/x/ lead and trail ", L"/ lead and trail =/x/ lead and trail "},
        {L"tab\there", L"/x/tab\there", L"/tab\there=/x/tab\there"},
        {L"cr\rinside", L"/x/cr\rinside", L"/cr\rinside=/x/cr\rinside"},
        {L"ends in cr\r", L"/x/renamed", L"/ends in cr\r=/x/renamed"},
        {L"Фильм 日本", L"/x/Фильм 日本", L"/Фильм 日本=/x/Фильм 日本"},
        {L"Music", L"C:\\Users\\anna\\Music", L"/Music=C:\\\\Users\\\\anna\\\\Music"},
        // A piece of a divided folder, at its path below the top.
        {L"Photos/2019/Jan", L"/home/me/Photos/2019/Jan",
         L"/Photos/2019/Jan=/home/me/Photos/2019/Jan"},
    };
    for (const TLineCase& c : cases) {
        EXPECT_EQ(GraftPointLine(c.Name, c.Path), std::optional<std::wstring>(c.Line))
            << "name '" << std::wstring(c.Name).size() << " characters'";
    }
}

TEST(GraftPoint, RefusesWhatAListLineCannotCarry) {
    const TLineCase cases[] = {
        {L"line\nfeed", L"/x/y", nullptr},
        {L"name", L"/x/line\nfeed", nullptr},
        {L"name", L"/x/ends in cr\r", nullptr},
        {L"", L"/x/y", nullptr},
        {L"name", L"", nullptr},
        {L".", L"/x/y", nullptr},
        {L"..", L"/x/y", nullptr},
        {L"a//b", L"/x/y", nullptr},
        {L"/a", L"/x/y", nullptr},
        {L"a/", L"/x/y", nullptr},
        {L"a/../b", L"/x/y", nullptr},
    };
    for (const TLineCase& c : cases) {
        EXPECT_EQ(GraftPointLine(c.Name, c.Path), std::nullopt)
            << "name of " << std::wstring(c.Name).size() << " characters";
    }
}

}  // namespace
