// The console writer: console stream versus any other stream, narrow versus wide text.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "Support/TestSupport.h"
#include "Text/ConsoleText.h"

namespace {

using Kvetra::AnsiToWide;
using Kvetra::ConsoleWrite;
using Kvetra::ShowableText;
using Kvetra::WideToAnsi;
using VantorelTest::TCoutCapture;

// "Чтение каталога" in Windows-1251.
constexpr char kAnsiReading[] = "\xD7\xF2\xE5\xED\xE8\xE5 \xEA\xE0\xF2\xE0\xEB\xEE\xE3\xE0";

TEST(ConsoleWriteNarrow, ConvertsForTheConsoleStreamOnly) {
    TCoutCapture capture;
    std::ostringstream other;
    EXPECT_EQ(&ConsoleWrite(std::cout, kAnsiReading), &std::cout);
    EXPECT_EQ(&ConsoleWrite(other, kAnsiReading), &other);
    EXPECT_EQ(capture.Text(), "Чтение каталога");
    EXPECT_EQ(other.str(), kAnsiReading);
}

TEST(ConsoleWriteNarrow, EndsAtTheFirstZeroByteAndWritesNothingForEmptyText) {
    TCoutCapture capture;
    std::ostringstream other;
    ConsoleWrite(std::cout, "ab\0cd");
    ConsoleWrite(std::cout, "");
    ConsoleWrite(other, "ab\0cd");
    EXPECT_EQ(capture.Text(), "ab");
    EXPECT_EQ(other.str(), "ab");
}

TEST(ConsoleWriteWide, ShowsNamesWholeOnTheConsoleAndAnsiElsewhere) {
    const std::wstring name = L"r\u00E9sum\u00E9 \u97F3\u697D \u041A\u0438\u043D\u043E";
    TCoutCapture capture;
    std::ostringstream other;
    EXPECT_EQ(&ConsoleWrite(std::cout, name), &std::cout);
    EXPECT_EQ(&ConsoleWrite(other, name), &other);
    EXPECT_EQ(capture.Text(), "résumé 音楽 Кино");
    EXPECT_EQ(other.str(), "r?sum? ?? \xCA\xE8\xED\xEE");
}

TEST(ConsoleWriteWide, WritesZeroUnitsLikeAnyOtherAndNothingForEmptyText) {
    const std::wstring withZero(L"a\0b", 3);
    TCoutCapture capture;
    std::ostringstream other;
    ConsoleWrite(std::cout, withZero);
    ConsoleWrite(std::cout, std::wstring());
    ConsoleWrite(other, withZero);
    EXPECT_EQ(capture.Text(), std::string("a\0b", 3));
    EXPECT_EQ(other.str(), std::string("a\0b", 3));
}

TEST(ConsoleWrite, AFailedStreamWritesNothing) {
    std::ostringstream other;
    other.setstate(std::ios_base::badbit);
    ConsoleWrite(other, "text");
    ConsoleWrite(other, std::wstring(L"text"));
    EXPECT_EQ(other.str(), "");
}

TEST(Conversions, KeepOneUnitPerByteEvenForZerosAndMissingCharacters) {
    const std::wstring wide(L"\u0416\0\u97F3x", 4);
    const std::string ansi = WideToAnsi(wide);
    EXPECT_EQ(ansi, std::string("\xC6\0?x", 4));
    const std::wstring back = AnsiToWide(ansi);
    EXPECT_EQ(back, std::wstring(L"\u0416\0?x", 4));
    EXPECT_EQ(WideToAnsi(L""), "");
    EXPECT_EQ(AnsiToWide(""), L"");
}

// Every character that would act on a terminal or reorder a line becomes '?', one for one; the
// neighbours of each range stay as they are.
TEST(ShowableText, ReplacesControlsAndBidirectionalFormattingOnly) {
    const struct {
        std::wstring Text;
        std::wstring Shown;
    } cases[] = {
        {L"", L""},
        {L"Films 2026", L"Films 2026"},
        {L"new\nline\ttab\rcr", L"new?line\ttab?cr"},
        {std::wstring(L"a\0b", 3), L"a?b"},
        {L"Music\x1b[2J\x1b]2;TITLE\a", L"Music?[2J?]2;TITLE?"},
        {L"\x1f\x20\x7e\x7f\x80\x9f\xa0", L"? ~???\xa0"},
        {L"\u2029\u202a\u202b\u202c\u202d\u202e\u202f", L"\u2029?????\u202f"},
        {L"\u2065\u2066\u2067\u2068\u2069\u206a", L"\u2065????\u206a"},
        {L"evil\u202egpj.exe", L"evil?gpj.exe"},
        // Bytes of a name that are not UTF-8 stay as they are; the console shows them as '?'.
        {L"caf\xdce9", L"caf\xdce9"},
        {L"Кино 音楽", L"Кино 音楽"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShowableText(c.Text), c.Shown) << VantorelTest::Utf8(c.Text);
    }
}

}  // namespace
