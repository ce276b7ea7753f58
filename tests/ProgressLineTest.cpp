// The progress line: when it shows, how often it is drawn, what it says, and that it is erased
// whole.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Support/TestSupport.h"
#include "console/ProgressLine.h"

namespace {

using namespace std::chrono_literals;
using Vantorel::TProgressLine;
using VantorelTest::Console;
using VantorelTest::Utf8;

// A line drawn into a list of writes, on a clock the test moves.
struct TFakeTerminal {
    std::vector<std::string> Writes;
    std::chrono::steady_clock::time_point Now{std::chrono::hours(1)};

    TProgressLine Line(int columns = 80) {
        return TProgressLine(
            columns, [this](const std::string& bytes) { Writes.push_back(bytes); },
            [this] { return Now; });
    }
};

TEST(ProgressLine, ReadingShowsAfterHalfASecondAtMostTenTimesASecond) {
    TFakeTerminal terminal;
    TProgressLine line = terminal.Line();
    line.StartReading();
    line.Reading(10, 100, L"/a");
    terminal.Now += 499ms;
    line.Reading(20, 200, L"/a");
    EXPECT_TRUE(terminal.Writes.empty());
    terminal.Now += 1ms;
    line.Reading(30, 4096, L"/data/Films");
    ASSERT_EQ(terminal.Writes.size(), 1u);
    EXPECT_EQ(terminal.Writes[0], Console("\rПрочитано 30 эл., 4.00 KB: /data/Films"));
    terminal.Now += 99ms;
    line.Reading(40, 4096, L"/data");
    EXPECT_EQ(terminal.Writes.size(), 1u);
    terminal.Now += 1ms;
    // A shorter text rubs out the rest of the longer one before it.
    line.Reading(1234567, 0, L"/x");
    ASSERT_EQ(terminal.Writes.size(), 2u);
    EXPECT_EQ(terminal.Writes[1], Console("\rПрочитано 1 234 567 эл., 0 B: /x") +
                                      std::string(6, ' ') + std::string(6, '\b'));
    line.Clear();
    ASSERT_EQ(terminal.Writes.size(), 3u);
    EXPECT_EQ(terminal.Writes[2], "\r" + std::string(32, ' ') + "\r");
    line.Clear();  // nothing shows: nothing to erase
    EXPECT_EQ(terminal.Writes.size(), 3u);
}

TEST(ProgressLine, TheSearchShowsAfterASecond) {
    TFakeTerminal terminal;
    TProgressLine line = terminal.Line();
    line.StartSearch();
    terminal.Now += 999ms;
    line.Searching(5, 100);
    EXPECT_TRUE(terminal.Writes.empty());
    terminal.Now += 1500ms;
    line.Searching(123456789, 5 * 1048576);
    ASSERT_EQ(terminal.Writes.size(), 1u);
    EXPECT_EQ(terminal.Writes[0],
              Console("\rПоиск: 123 456 789 комбинаций за 2 с, лучший остаток 5.00 MB"));
}

// Planning several media: after a second, the media of the best plan, the bound (a question mark
// while it is not known), the time and what is at work.
TEST(ProgressLine, ShowsThePlanning) {
    TFakeTerminal terminal;
    TProgressLine line = terminal.Line();
    line.StartSearch();
    terminal.Now += 999ms;
    line.Planning(55, 0, L"первый подходящий");
    EXPECT_TRUE(terminal.Writes.empty());
    terminal.Now += 2500ms;
    line.Planning(1234, 1200, L"точный поиск");
    ASSERT_EQ(terminal.Writes.size(), 1u);
    EXPECT_EQ(terminal.Writes[0], Console("\rРаспределение: носителей 1 234, нижняя граница 1 200, "
                                          "3 с, точный поиск"));
    EXPECT_EQ(Utf8(TProgressLine::PlanningText(7, 0, L"x", std::chrono::milliseconds(0), 80)),
              "Распределение: носителей 7, нижняя граница ?, 0 с, x");
    EXPECT_EQ(TProgressLine::PlanningText(7, 5, L"x", std::chrono::milliseconds(0), 30).size(),
              29u);
}

// The counts always show; of a long path, its end; the line never reaches the last column.
TEST(ProgressLine, TextsFitTheTerminalAndShowNoControlCharacters) {
    const std::wstring path = L"/very/long/path/to/a/folder/\x1b[2J/end";
    EXPECT_EQ(Utf8(TProgressLine::ReadingText(7, 1, path, 40)),
              "Прочитано 7 эл., 1 B: ...older/?[2J/end");
    EXPECT_EQ(Utf8(TProgressLine::ReadingText(7, 1, path, 80)),
              "Прочитано 7 эл., 1 B: /very/long/path/to/a/folder/?[2J/end");
    EXPECT_EQ(Utf8(TProgressLine::ReadingText(7, 1, path, 20)), "Прочитано 7 эл., 1 ");
    EXPECT_EQ(TProgressLine::SearchingText(1, std::chrono::milliseconds(999), 0, 30).size(), 29u);
}

}  // namespace
