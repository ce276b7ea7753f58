// The search for one medium as the program shows it: sorted in place, every improvement shown on
// the console, or with --brief only the last one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/TestSupport.h"
#include "app/OptimalFill.h"
#include "search/Item.h"

namespace {

using Vantorel::TItem;

using VantorelTest::NamesInOrder;

// The program's search: sorted in place, every improvement shown on the console.
TEST(FindOptimalFill, SortsTheItemsAndShowsEveryImprovement) {
    std::vector<TItem> items = {
        {L"1\\470", 470}, {L"2\\Фильм", 500}, {L"1\\495", 495}, {L"1\\520", 520}, {L"1\\zero", 0}};
    VantorelTest::TCoutCapture capture;
    Vantorel::FindOptimalFill(1000, items);
    EXPECT_EQ(capture.Text(), VantorelTest::Console("\n----- Найдено частное решение -----\n"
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
                                                    "Всего: 995 B\n"));
    EXPECT_EQ(NamesInOrder(items), L"1\\520;2\\Фильм;1\\495;1\\470;1\\zero;");
}

// Of many items of equal size, the one read first is the one shown: enough items that a sort which
// does not keep the order of equals would show another.
TEST(FindOptimalFill, OfEqualItemsShowsTheOneReadFirst) {
    std::vector<TItem> items;
    for (int i = 10; i < 50; ++i) {
        items.push_back({L"f" + std::to_wstring(i), i % 3 + 5});
    }
    VantorelTest::TCoutCapture capture;
    Vantorel::FindOptimalFill(6, items);
    EXPECT_EQ(capture.Text(), VantorelTest::Console("\n----- Найдено частное решение -----\n"
                                                    "Осталось не использованно: 0 B\n"
                                                    "f10\n"
                                                    "Всего: 6 B\n"));
}

// Brief: the same search, only its last combination shown, once it is over.
TEST(FindOptimalFill, BriefShowsOnlyTheBestCombinationAtTheEnd) {
    std::vector<TItem> items = {{L"470", 470}, {L"500", 500}, {L"495", 495}, {L"520", 520}};
    VantorelTest::TCoutCapture capture;
    Vantorel::TFillDisplay display;
    display.Brief = true;
    const Vantorel::TFill fill = Vantorel::FindOptimalFill(1000, items, display);
    EXPECT_TRUE(fill.Finished);
    EXPECT_EQ(fill.Best, (Vantorel::TSelection{1, 2}));
    EXPECT_EQ(capture.Text(), VantorelTest::Console("\n----- Найдено частное решение -----\n"
                                                    "Осталось не использованно: 5 B\n"
                                                    "500\n"
                                                    "495\n"
                                                    "Всего: 995 B\n"));

    // Nothing fits: nothing to show.
    std::vector<TItem> large = {{L"big", 2000}};
    VantorelTest::TCoutCapture none;
    EXPECT_TRUE(Vantorel::FindOptimalFill(1000, large, display).Best.empty());
    EXPECT_EQ(none.Text(), "");
}

}  // namespace
