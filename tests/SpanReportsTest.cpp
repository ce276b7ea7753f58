// What planning several media shows on the console: the whole output of small plans, and every
// form of the summary's last lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Item.h"
#include "Span.h"
#include "SpanReports.h"
#include "Support/TestSupport.h"

namespace {

using Vantorel::PrintSpanSummary;
using Vantorel::SpanOntoMedia;
using Vantorel::TItem;
using Vantorel::TSpanPlan;
using VantorelTest::Console;
using VantorelTest::TCoutCapture;

const std::string kHyphens(79, '-');

std::wstring NamesInOrder(const std::vector<TItem>& items) {
    std::wstring names;
    for (const TItem& item : items) {
        names += std::wstring(item.Name.View()) + L";";
    }
    return names;
}

// Two media: each announced, its reports as the single-medium search shows them, then the summary
// with the item of size 0 on medium 1 and the one too large for any medium.
TEST(SpanOntoMedia, ShowsEachMediumAndTheSummary) {
    std::vector<TItem> items = {{L"1\\470", 470}, {L"2\\Фильм", 500}, {L"1\\495", 495},
                                {L"1\\520", 520}, {L"1\\пусто", 0},   {L"2\\huge", 5000}};
    TCoutCapture capture;
    const TSpanPlan plan = SpanOntoMedia(1000, items);
    EXPECT_EQ(capture.Text(),
              Console("\n===== Носитель 1 =====\n"
                      "Осталось разместить файлов/каталогов: 5, всего: 1.94 KB (1985 B)\n"
                      "\n----- Найдено частное решение -----\n"
                      "Осталось не использованно: 480 B\n"
                      "1\\520\n"
                      "Всего: 520 B\n"
                      "\n----- Найдено частное решение -----\n"
                      "Осталось не использованно: 10 B\n"
                      "1\\520\n"
                      "1\\470\n"
                      "Всего: 990 B\n"
                      "\n----- Найдено частное решение -----\n"
                      "Осталось не использованно: 5 B\n"
                      "2\\Фильм\n"
                      "1\\495\n"
                      "Всего: 995 B\n"
                      "\n===== Носитель 2 =====\n"
                      "Осталось разместить файлов/каталогов: 2, всего: 990 B\n"
                      "\n----- Найдено частное решение -----\n"
                      "Осталось не использованно: 480 B\n"
                      "1\\520\n"
                      "Всего: 520 B\n"
                      "\n----- Найдено частное решение -----\n"
                      "Осталось не использованно: 10 B\n"
                      "1\\520\n"
                      "1\\470\n"
                      "Всего: 990 B\n"
                      "\n" +
                      kHyphens +
                      "\nРаспределение по носителям:\n"
                      "Носитель 1: файлов/каталогов: 3, всего: 995 B, осталось не использованно: "
                      "5 B\n"
                      "Носитель 2: файлов/каталогов: 2, всего: 990 B, осталось не использованно: "
                      "10 B\n"
                      "Файлов/каталогов нулевого размера: 1, они добавлены к носителю 1.\n"
                      "Файлов/каталогов, которые не поместятся ни на один носитель: 1\n"
                      "Использовано носителей: 2\n"
                      "Нижняя граница числа носителей: 2, так что меньшим числом носителей не "
                      "обойтись ни при каком распределении.\n" +
                      kHyphens + "\n"));
    EXPECT_EQ(NamesInOrder(items), L"2\\huge;1\\520;2\\Фильм;1\\495;1\\470;1\\пусто;");
    ASSERT_EQ(plan.Media.size(), 2u);
    EXPECT_EQ(plan.Media[0].Items, (Vantorel::TSelection{2, 3, 5}));
}

// Filling in turn takes five media where four do: the search for fewer is announced, the media it
// packed anew are shown whole after the last report, and the summary shows the plan it found.
TEST(SpanOntoMedia, ShowsTheMediaPackedAnew) {
    std::vector<TItem> items = {{L"d", 17}, {L"a", 30}, {L"h", 4},  {L"b", 24}, {L"i", 1},
                                {L"c", 20}, {L"f", 11}, {L"e", 15}, {L"g", 7}};
    TCoutCapture capture;
    const TSpanPlan plan = SpanOntoMedia(34, items);
    const std::string text = capture.Text();
    const std::string tail = Console(
        "\n===== Носитель 5 =====\n"
        "Осталось разместить файлов/каталогов: 1, всего: 17 B\n"
        "\n----- Найдено частное решение -----\n"
        "Осталось не использованно: 17 B\n"
        "d\n"
        "Всего: 17 B\n"
        "\nНосителей: 5, нижняя граница: 4. Ищем распределение на меньшем числе "
        "носителей...\n"
        "\nНосители начиная с 2-го распределены заново:\n"
        "\n----- Носитель 2 -----\n"
        "Осталось не использованно: 2 B\n"
        "b\n"
        "g\n"
        "i\n"
        "Всего: 32 B\n"
        "\n----- Носитель 3 -----\n"
        "Осталось не использованно: 3 B\n"
        "c\n"
        "f\n"
        "Всего: 31 B\n"
        "\n----- Носитель 4 -----\n"
        "Осталось не использованно: 2 B\n"
        "d\n"
        "e\n"
        "Всего: 32 B\n"
        "\n" +
        kHyphens +
        "\nРаспределение по носителям:\n"
        "Носитель 1: файлов/каталогов: 2, всего: 34 B, осталось не использованно: 0 B\n"
        "Носитель 2: файлов/каталогов: 3, всего: 32 B, осталось не использованно: 2 B\n"
        "Носитель 3: файлов/каталогов: 2, всего: 31 B, осталось не использованно: 3 B\n"
        "Носитель 4: файлов/каталогов: 2, всего: 32 B, осталось не использованно: 2 B\n"
        "Носителей при заполнении по очереди: 5\n"
        "Использовано носителей: 4\n"
        "Нижняя граница числа носителей: 4, так что меньшим числом носителей не обойтись "
        "ни при каком распределении.\n" +
        kHyphens + "\n");
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    for (const char* announcement :
         {"Носитель 1 =", "Носитель 2 =", "Носитель 3 =", "Носитель 4 =", "Носитель 5 ="}) {
        EXPECT_NE(text.find(Console(announcement)), std::string::npos) << announcement;
    }
    EXPECT_EQ(plan.FirstChanged, 1u);
}

// The summary's closing lines for every state of a plan: stopped, above the bound with each thing
// the improvement may have proved or found, and a plan of no media.
struct TSummaryCase {
    const char* Name;
    TSpanPlan Plan;
    std::string Closing;  // what follows "Использовано носителей: N\n", up to the hyphens
};

TSpanPlan ThreeMedia(std::size_t bound) {
    TSpanPlan plan;
    plan.Volume = 4000000000;
    // Totals in every unit the summary may show.
    plan.Media = {{{0}, 3999999000}, {{1, 2}, 1536}, {{3}, 100}};
    plan.SequentialMedia = 3;
    plan.FirstChanged = 3;
    plan.LowerBound = bound;
    return plan;
}

TSpanPlan With(TSpanPlan plan, bool stopped, bool minimal, bool needAnother, bool withAnother) {
    plan.Stopped = stopped;
    plan.Minimal = minimal;
    plan.FewerNeedAnotherFirst = needAnother;
    plan.FewerWithAnotherFirst = withAnother;
    return plan;
}

class PrintSpanSummaryTest : public testing::TestWithParam<TSummaryCase> {};

TEST_P(PrintSpanSummaryTest, EndsWithWhatThePlanProves) {
    const TSummaryCase& c = GetParam();
    const std::vector<TItem> items = {{L"a", 3999999000}, {L"b", 1024}, {L"c", 512}, {L"d", 100}};
    TCoutCapture capture;
    PrintSpanSummary(c.Plan, items);
    std::string media;
    if (!c.Plan.Media.empty()) {
        media =
            "Носитель 1: файлов/каталогов: 1, всего: 3.73 GB (3999999000 B), осталось не "
            "использованно: 1000 B\n"
            "Носитель 2: файлов/каталогов: 2, всего: 1.50 KB (1536 B), осталось не "
            "использованно: 3.73 GB (3999998464 B)\n"
            "Носитель 3: файлов/каталогов: 1, всего: 100 B, осталось не использованно: 3.73 GB "
            "(3999999900 B)\n";
    }
    EXPECT_EQ(capture.Text(),
              Console("\n" + kHyphens + "\nРаспределение по носителям:\n" + media +
                      "Использовано носителей: " + std::to_string(c.Plan.Media.size()) + "\n" +
                      c.Closing + kHyphens + "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrintSpanSummaryTest,
    testing::Values(
        TSummaryCase{"AtTheBound", With(ThreeMedia(3), false, true, false, false),
                     "Нижняя граница числа носителей: 3, так что меньшим числом носителей не "
                     "обойтись ни при каком распределении.\n"},
        TSummaryCase{"StoppedEarly", With(ThreeMedia(0), true, false, false, false),
                     "Поиск прерван: размещены не все файлы/каталоги.\n"},
        TSummaryCase{"NothingFound", With(ThreeMedia(2), false, false, false, false),
                     "Нижняя граница числа носителей: 2, на 1 меньше.\n"
                     "Плана на меньшем числе носителей найти не удалось.\n"},
        TSummaryCase{"ProvedMinimal", With(ThreeMedia(1), false, true, true, false),
                     "Нижняя граница числа носителей: 1, на 2 меньше.\n"
                     "Но точный поиск показал: меньшим числом носителей не обойтись ни при "
                     "каком распределении.\n"},
        TSummaryCase{"NoFewerKeepingMediumOne", With(ThreeMedia(2), false, false, true, false),
                     "Нижняя граница числа носителей: 2, на 1 меньше.\n"
                     "При том же носителе 1 меньшим числом носителей не обойтись.\n"},
        TSummaryCase{"FewerOnlyWithAnotherMediumOne", With(ThreeMedia(2), false, false, true, true),
                     "Нижняя граница числа носителей: 2, на 1 меньше.\n"
                     "При том же носителе 1 меньшим числом носителей не обойтись, с другим "
                     "содержимым носителя 1 можно.\n"},
        TSummaryCase{"FewerWithAnotherMediumOne", With(ThreeMedia(2), false, false, false, true),
                     "Нижняя граница числа носителей: 2, на 1 меньше.\n"
                     "План на меньшем числе носителей существует, но с тем же носителем 1 найти "
                     "его не удалось.\n"},
        // Nothing fits: no media and nothing to say of the bound.
        TSummaryCase{"NoMedia", TSpanPlan{}, ""}),
    [](const testing::TestParamInfo<TSummaryCase>& info) { return std::string(info.param.Name); });

// Announcements and the start of the search for fewer media, on their own.
TEST(SpanReports, AnnouncementAndImprovementStart) {
    TCoutCapture capture;
    Vantorel::PrintMediumAnnouncement(12, 3, 5 * 1024 * 1024);
    Vantorel::PrintImprovementStart(7, 6);
    EXPECT_EQ(capture.Text(),
              Console("\n===== Носитель 12 =====\n"
                      "Осталось разместить файлов/каталогов: 3, всего: 5.00 MB (5242880 B)\n"
                      "\nНосителей: 7, нижняя граница: 6. Ищем распределение на меньшем числе "
                      "носителей...\n"));
}

}  // namespace
