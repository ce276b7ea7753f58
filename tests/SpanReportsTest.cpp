// What planning several media shows on the console: the whole output of small plans, and every
// form of the summary's last lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Support/TestSupport.h"
#include "console/SpanReports.h"
#include "search/Item.h"
#include "search/Span.h"

namespace {

using Vantorel::SpanOntoMedia;
using Vantorel::TItem;
using Vantorel::TSpanPlan;
using VantorelTest::Console;
using VantorelTest::TCoutCapture;

const std::string kHyphens(79, '-');

using VantorelTest::NamesInOrder;

// Two media, shown once the plan is final: each medium with its items, then the summary with the
// item of size 0 on medium 1, the one too large for any medium, and the bound met.
TEST(SpanOntoMedia, ShowsEachMediumAndTheSummary) {
    std::vector<TItem> items = {{L"1\\470", 470}, {L"2\\Фильм", 500}, {L"1\\495", 495},
                                {L"1\\520", 520}, {L"1\\пусто", 0},   {L"2\\huge", 5000}};
    TCoutCapture capture;
    Vantorel::TSpanObserver quiet;
    const TSpanPlan plan = SpanOntoMedia(1000, items, quiet);
    EXPECT_EQ(capture.Text(),
              Console("\n----- Носитель 1 -----\n"
                      "Осталось не использованно: 5 B\n"
                      "2\\Фильм\n"
                      "1\\495\n"
                      "1\\пусто\n"
                      "Всего: 995 B\n"
                      "\n----- Носитель 2 -----\n"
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

// The plan reaches the screen only after the caller has had it (the lists are written then).
TEST(SpanOntoMedia, HandsThePlanOverBeforeShowingIt) {
    std::vector<TItem> items = {{L"a", 6}, {L"b", 5}, {L"c", 4}};
    TCoutCapture capture;
    Vantorel::TSpanObserver observer;
    std::size_t shownBefore = std::string::npos;
    SpanOntoMedia(10, items, observer, {}, [&](const TSpanPlan& plan) {
        EXPECT_EQ(plan.Media.size(), 2u);
        shownBefore = capture.Text().size();
    });
    EXPECT_EQ(shownBefore, 0u);
    EXPECT_NE(capture.Text().find(Console("Использовано носителей: 2\n")), std::string::npos);
}

// The summary's closing lines for every state of a plan: at the bound, above it, stopped early,
// and a plan of no media.
struct TSummaryCase {
    const char* Name;
    TSpanPlan Plan;
    std::string Closing;  // what follows "Использовано носителей: N\n", up to the hyphens
};

TSpanPlan ThreeMedia(std::size_t bound, bool stopped) {
    TSpanPlan plan;
    plan.Volume = 4000000000;
    // Totals in every unit the summary may show.
    plan.Media = {{{0}, 3999999000}, {{1, 2}, 1536}, {{3}, 100}};
    plan.LowerBound = bound;
    plan.Stopped = stopped;
    return plan;
}

class PrintSpanPlanTest : public testing::TestWithParam<TSummaryCase> {};

TEST_P(PrintSpanPlanTest, EndsWithWhatThePlanProves) {
    const TSummaryCase& c = GetParam();
    const std::vector<TItem> items = {{L"a", 3999999000}, {L"b", 1024}, {L"c", 512}, {L"d", 100}};
    TCoutCapture capture;
    Vantorel::PrintSpanPlan(c.Plan, items);
    std::string media;
    std::string summary;
    if (!c.Plan.Media.empty()) {
        media =
            "\n----- Носитель 1 -----\nОсталось не использованно: 1000 B\na\n"
            "Всего: 3.73 GB (3999999000 B)\n"
            "\n----- Носитель 2 -----\nОсталось не использованно: 3.73 GB (3999998464 B)\nb\nc\n"
            "Всего: 1.50 KB (1536 B)\n"
            "\n----- Носитель 3 -----\nОсталось не использованно: 3.73 GB (3999999900 B)\nd\n"
            "Всего: 100 B\n";
        summary =
            "Носитель 1: файлов/каталогов: 1, всего: 3.73 GB (3999999000 B), осталось не "
            "использованно: 1000 B\n"
            "Носитель 2: файлов/каталогов: 2, всего: 1.50 KB (1536 B), осталось не "
            "использованно: 3.73 GB (3999998464 B)\n"
            "Носитель 3: файлов/каталогов: 1, всего: 100 B, осталось не использованно: 3.73 GB "
            "(3999999900 B)\n";
    }
    EXPECT_EQ(capture.Text(),
              Console(media + "\n" + kHyphens + "\nРаспределение по носителям:\n" + summary +
                      "Использовано носителей: " + std::to_string(c.Plan.Media.size()) + "\n" +
                      c.Closing + kHyphens + "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrintSpanPlanTest,
    testing::Values(
        TSummaryCase{"AtTheBound", ThreeMedia(3, false),
                     "Нижняя граница числа носителей: 3, так что меньшим числом носителей не "
                     "обойтись ни при каком распределении.\n"},
        TSummaryCase{"AboveTheBound", ThreeMedia(1, false),
                     "Нижняя граница числа носителей: 1, на 2 меньше: возможно, это "
                     "распределение не минимальное.\n"},
        TSummaryCase{"StoppedEarly", ThreeMedia(2, true),
                     "Поиск прерван: показано лучшее распределение из найденных.\n"
                     "Нижняя граница числа носителей: 2, на 1 меньше: возможно, это "
                     "распределение не минимальное.\n"},
        TSummaryCase{"StoppedAtTheBound", ThreeMedia(3, true),
                     "Поиск прерван: показано лучшее распределение из найденных.\n"
                     "Нижняя граница числа носителей: 3, так что меньшим числом носителей не "
                     "обойтись ни при каком распределении.\n"},
        // Nothing fits: no media and nothing to say of the bound.
        TSummaryCase{"NoMedia", TSpanPlan{}, ""}),
    [](const testing::TestParamInfo<TSummaryCase>& info) { return std::string(info.param.Name); });

// What the progress line says of each method.
TEST(SpanReports, MethodTexts) {
    using Vantorel::ESpanMethod;
    EXPECT_EQ(Vantorel::SpanMethodText(ESpanMethod::FirstFit), L"первый подходящий");
    EXPECT_EQ(Vantorel::SpanMethodText(ESpanMethod::Exchange), L"обмен между носителями");
    EXPECT_EQ(Vantorel::SpanMethodText(ESpanMethod::MinimumSlack), L"наименьший остаток");
    EXPECT_EQ(Vantorel::SpanMethodText(ESpanMethod::Exact), L"точный поиск");
}

}  // namespace
