// Planning several media: every item placed once, each medium within the volume and the best fill
// of what was left, medium 1 exactly the single-medium search, the bound never above the true
// minimum, the packing onto fewer media right whenever it says something, and the improvement
// keeping all of that. The truth comes from exhaustive checks on small collections.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Item.h"
#include "Search.h"
#include "Span.h"
#include "SpanPacking.h"
#include "Support/TestSupport.h"

namespace {

using Vantorel::EPackOutcome;
using Vantorel::MediaLowerBound;
using Vantorel::PackOntoMedia;
using Vantorel::PlanSpan;
using Vantorel::TMedium;
using Vantorel::TPackResult;
using Vantorel::TSelection;
using Vantorel::TSpanObserver;
using Vantorel::TSpanPlan;
using Vantorel::TSpanTuning;
using Vantorel::TStepBudget;
using VantorelTest::DescribeInstance;
using VantorelTest::kSanitized;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Tuning under which the packing never cuts a list short on small collections: every failure is
// then a proof, and the plan reaches the fewest media that keep medium 1.
TSpanTuning Unlimited() {
    TSpanTuning tuning;
    tuning.ImprovementSteps = std::numeric_limits<std::uint64_t>::max();
    tuning.CompletionsPerMedium = std::size_t{1} << 20;
    return tuning;
}

// The fewest media of `volume` bytes that hold every size (each at most the volume), over every
// subset: for each, the fewest media and, with that many, the least fill of the last one. The
// classic exact method for a dozen items.
std::size_t ExactMinimum(const std::vector<std::int64_t>& sizes, std::int64_t volume) {
    const std::size_t n = sizes.size();
    if (n == 0) {
        return 0;
    }
    struct TState {
        std::size_t Media;
        std::int64_t Fill;
    };
    std::vector<TState> best(std::size_t{1} << n, {n + 1, 0});
    best[0] = {1, 0};
    for (std::size_t mask = 0; mask < best.size(); ++mask) {
        for (std::size_t i = 0; i < n; ++i) {
            if ((mask >> i & 1) != 0) {
                continue;
            }
            const TState s = best[mask];
            const TState next = sizes[i] <= volume - s.Fill ? TState{s.Media, s.Fill + sizes[i]}
                                                            : TState{s.Media + 1, sizes[i]};
            TState& slot = best[mask | (std::size_t{1} << i)];
            if (next.Media < slot.Media || (next.Media == slot.Media && next.Fill < slot.Fill)) {
                slot = next;
            }
        }
    }
    return best.back().Media;
}

// The largest total of a subset of sizes that is at most volume, over every subset: each subset's
// total from the one without its lowest item (-1 once it exceeds the volume).
std::int64_t BestFill(const std::vector<std::int64_t>& sizes, std::int64_t volume) {
    std::vector<std::int64_t> totals(std::size_t{1} << sizes.size(), 0);
    std::int64_t best = 0;
    for (std::size_t mask = 1; mask < totals.size(); ++mask) {
        const std::int64_t without = totals[mask & (mask - 1)];
        const std::int64_t size = sizes[static_cast<std::size_t>(std::countr_zero(mask))];
        totals[mask] = without >= 0 && size <= volume - without ? without + size : -1;
        best = std::max(best, totals[mask]);
    }
    return best;
}

// Everything an observer is told, in order.
struct TRecorder : TSpanObserver {
    struct TReport {
        std::int64_t Remainder;
        TSelection Selection;
        bool operator==(const TReport&) const = default;
    };
    struct TMediumRecord {
        std::size_t Unplaced = 0;
        std::int64_t Total = 0;
        std::vector<TReport> Reports;
        bool Finished = false;
        TMedium Contents;
    };
    std::vector<TMediumRecord> Media;
    std::size_t ImprovementStarts = 0;
    std::string Order;  // one letter per call: S, R, F, B (improvement started)
    std::size_t StopAfter = std::numeric_limits<std::size_t>::max();  // finished media

    void MediumStarted(std::size_t medium, std::size_t unplaced, std::int64_t total) override {
        Order += 'S';
        EXPECT_EQ(medium, Media.size() + 1);
        Media.push_back({unplaced, total, {}, false, {}});
    }
    void Report(std::size_t medium, std::int64_t remainder, const TSelection& selection) override {
        Order += 'R';
        EXPECT_EQ(medium, Media.size());
        Media.back().Reports.push_back({remainder, selection});
    }
    void MediumFinished(std::size_t medium, const TMedium& contents) override {
        Order += 'F';
        EXPECT_EQ(medium, Media.size());
        Media.back().Finished = true;
        Media.back().Contents = contents;
    }
    void ImprovementStarted(std::size_t, std::size_t) override {
        Order += 'B';
        ++ImprovementStarts;
    }
    bool StopRequested() override {
        return !Media.empty() && Media.size() >= StopAfter && Media.back().Finished;
    }
};

std::vector<TRecorder::TReport> SearchReports(const std::vector<std::int64_t>& sizes,
                                              const TSelection& positions, std::int64_t volume) {
    std::vector<std::int64_t> left;
    for (const std::size_t p : positions) {
        left.push_back(sizes[p]);
    }
    std::vector<TRecorder::TReport> reports;
    Vantorel::SearchSubsets(left, volume, [&](std::int64_t remainder, const TSelection& found) {
        TSelection mapped;
        for (const std::size_t i : found) {
            mapped.push_back(positions[i]);
        }
        reports.push_back({remainder, mapped});
    });
    return reports;
}

std::int64_t TotalOf(const std::vector<std::int64_t>& sizes, const TSelection& positions) {
    std::int64_t total = 0;
    for (const std::size_t p : positions) {
        total += sizes[p];
    }
    return total;
}

// Every check on a plan that holds whatever the collection: what the observer saw against the
// single-medium search over the items left, the placement of every item, each medium against the
// volume, the media the improvement left alone against the ones filled in turn, and the bound and
// every claim against the exact minimum.
// The exact minima of one collection, worked out by the first check that needs them.
struct TMinima {
    bool Known = false;
    std::size_t Minimum = 0;  // over all plans
    std::size_t Keeping = 0;  // over the plans that keep medium 1
};

void CheckPlan(const std::vector<std::int64_t>& sizes, std::int64_t volume, const TSpanPlan& plan,
               const TRecorder& seen, bool unlimited, TMinima& minima, bool tryEverySubset = true) {
    SCOPED_TRACE(DescribeInstance(sizes, volume));
    const std::size_t n = sizes.size();
    TSelection fitting;  // positive and at most the volume
    TSelection empty;
    TSelection oversized;
    for (std::size_t i = 0; i < n; ++i) {
        (sizes[i] > volume ? oversized : sizes[i] == 0 ? empty : fitting).push_back(i);
    }
    EXPECT_EQ(plan.Oversized, oversized);
    EXPECT_EQ(plan.EmptyItems, empty.size());
    EXPECT_EQ(plan.Volume, volume);
    EXPECT_FALSE(plan.Stopped);

    // Filling in turn: medium 1 is the search over the whole list, each later one the search over
    // the positive items that fit and are not yet placed, and holds that search's last report.
    ASSERT_EQ(seen.Media.size(), plan.SequentialMedia);
    // Each medium announced, its reports, its end; then the start of the improvement, if any.
    static const std::regex kOrder("(SR*F)*B?");
    EXPECT_TRUE(std::regex_match(seen.Order, kOrder)) << seen.Order;
    TSelection left = fitting;
    for (std::size_t k = 0; k < seen.Media.size(); ++k) {
        const TRecorder::TMediumRecord& medium = seen.Media[k];
        SCOPED_TRACE("medium " + std::to_string(k + 1));
        ASSERT_TRUE(medium.Finished);
        TSelection searched = left;
        if (k == 0) {
            searched.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                searched[i] = i;
            }
        }
        EXPECT_EQ(medium.Unplaced, left.size() + (k == 0 ? empty.size() : 0));
        EXPECT_EQ(medium.Total, TotalOf(sizes, left));
        EXPECT_EQ(medium.Reports, SearchReports(sizes, searched, volume));
        TSelection expected =
            medium.Reports.empty() ? TSelection{} : medium.Reports.back().Selection;
        if (k == 0) {
            expected.insert(expected.end(), empty.begin(), empty.end());
        }
        EXPECT_EQ(medium.Contents.Items, expected);
        EXPECT_EQ(medium.Contents.Total, TotalOf(sizes, expected));
        // The best fill of what was left, by trying every subset of it.
        std::vector<std::int64_t> leftSizes;
        for (const std::size_t p : left) {
            leftSizes.push_back(sizes[p]);
        }
        if (tryEverySubset) {
            EXPECT_EQ(medium.Contents.Total, BestFill(leftSizes, volume));
        }
        TSelection rest;
        std::set_difference(left.begin(), left.end(), expected.begin(), expected.end(),
                            std::back_inserter(rest));
        if (!left.empty()) {
            EXPECT_LT(rest.size(), left.size()) << "a medium took nothing";
        }
        left = rest;
    }
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(seen.ImprovementStarts, plan.SequentialMedia > plan.LowerBound ? 1u : 0u);

    // The plan: every item that fits exactly once, media within the volume, in increasing order.
    std::vector<int> placed(n, 0);
    for (const TMedium& medium : plan.Media) {
        EXPECT_FALSE(medium.Items.empty());
        EXPECT_TRUE(std::is_sorted(medium.Items.begin(), medium.Items.end()));
        for (const std::size_t p : medium.Items) {
            ASSERT_LT(p, n);
            ++placed[p];
        }
        EXPECT_EQ(medium.Total, TotalOf(sizes, medium.Items));
        EXPECT_LE(medium.Total, volume);
    }
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(placed[i], sizes[i] <= volume ? 1 : 0) << "position " << i;
    }
    // The improvement only shortens the plan, and leaves medium 1 and the media before the first
    // it changed as they were filled.
    EXPECT_LE(plan.Media.size(), plan.SequentialMedia);
    EXPECT_GE(plan.FirstChanged, std::min<std::size_t>(1, plan.Media.size()));
    EXPECT_EQ(plan.FirstChanged == plan.Media.size(), plan.Media.size() == plan.SequentialMedia);
    for (std::size_t k = 0; k < std::min(plan.FirstChanged, plan.Media.size()); ++k) {
        EXPECT_EQ(plan.Media[k].Items, seen.Media[k].Contents.Items) << "medium " << k + 1;
    }

    // Against the exact minimum, over all plans and over those that keep medium 1.
    if (!minima.Known) {
        std::vector<std::int64_t> all;
        std::vector<std::int64_t> afterFirst;
        for (const std::size_t p : fitting) {
            all.push_back(sizes[p]);
            if (!std::binary_search(plan.Media[0].Items.begin(), plan.Media[0].Items.end(), p)) {
                afterFirst.push_back(sizes[p]);
            }
        }
        minima.Minimum = ExactMinimum(all, volume) + (all.empty() && !empty.empty() ? 1 : 0);
        minima.Keeping = plan.Media.empty() || all.empty() ? minima.Minimum
                                                           : 1 + ExactMinimum(afterFirst, volume);
        minima.Known = true;
    }
    const std::size_t minimum = minima.Minimum;
    const std::size_t keeping = minima.Keeping;
    const std::size_t used = plan.Media.size();
    EXPECT_LE(plan.LowerBound, minimum);
    EXPECT_GE(used, keeping);
    if (plan.Minimal) {
        EXPECT_EQ(used, minimum);
    }
    if (plan.FewerNeedAnotherFirst) {
        EXPECT_EQ(used, keeping);
    }
    if (plan.FewerWithAnotherFirst) {
        EXPECT_LT(minimum, used);
    }
    if (unlimited) {
        // Nothing cut short: the plan reaches the fewest media that keep medium 1, and says all
        // there is to say about fewer.
        EXPECT_EQ(used, keeping);
        EXPECT_EQ(plan.Minimal, used == minimum);
        EXPECT_EQ(plan.FewerNeedAnotherFirst, used > plan.LowerBound);
        EXPECT_EQ(plan.FewerWithAnotherFirst, minimum < used);
    }
}

// Small collections of many kinds, each planned with the program's tuning and with nothing cut
// short, every plan checked against exhaustive answers.
TEST(PlanSpan, MatchesExhaustiveChecksOnGeneratedCollections) {
    constexpr int kInstances = kSanitized ? 1500 : 6000;
    std::mt19937_64 random(20261231);
    const auto below = [&random](std::uint64_t bound) {
        return static_cast<std::int64_t>(random() % bound);
    };
    std::size_t improved = 0;
    std::size_t aboveBound = 0;
    for (int instance = 0; instance < kInstances; ++instance) {
        const int family = instance % 7;
        // Half of them up to 10 items, half 11 to 13: the improvement needs a dozen to do
        // anything.
        const auto n =
            static_cast<std::size_t>((instance / 7) % 2 == 0 ? below(11) : 11 + below(3));
        std::vector<std::int64_t> sizes(n);
        std::int64_t volume = 10 + below(30);
        for (std::int64_t& size : sizes) {
            switch (family) {
                case 0:  // anything up to the volume
                    size = 1 + below(static_cast<std::uint64_t>(volume));
                    break;
                case 1:  // zeros and items larger than the volume among the rest
                    size = below(static_cast<std::uint64_t>(volume * 3 / 2));
                    break;
                case 2:  // few distinct sizes
                    size = volume / (2 + below(3));
                    break;
                case 3:  // large items: more than a third of the volume
                    size = volume / 3 + 1 + below(static_cast<std::uint64_t>(volume * 2 / 3));
                    break;
                case 4:  // sizes near the top of the 64-bit range, their total still within it
                    volume = kMax / 8 - below(1000);
                    size = kMax / 40 + below(kMax / 40);
                    break;
                case 5:  // sizes like files: many per medium
                    volume = 1000000;
                    size = 50000 + below(400000);
                    break;
                default:  // a fifth to seven tenths of the volume: where filling in turn errs most
                    size = volume / 5 + below(static_cast<std::uint64_t>(volume / 2));
                    break;
            }
        }
        std::sort(sizes.rbegin(), sizes.rend());
        TMinima minima;
        for (const bool unlimited : {false, true}) {
            TRecorder seen;
            const TSpanPlan plan =
                PlanSpan(sizes, volume, seen, unlimited ? Unlimited() : TSpanTuning{});
            // The filling in turn is the same under both: its best fills are checked once.
            CheckPlan(sizes, volume, plan, seen, unlimited, minima, !unlimited);
            if (::testing::Test::HasFailure()) {
                return;
            }
            improved += plan.Media.size() < plan.SequentialMedia ? 1 : 0;
            aboveBound += plan.SequentialMedia > plan.LowerBound ? 1 : 0;
        }
    }
    // The collections reach the improvement often enough for the checks to mean something.
    EXPECT_GE(improved, static_cast<std::size_t>(kInstances) / 300);
    EXPECT_GT(aboveBound, improved);
}

// Collections whose plan is known: how items of size 0 and items larger than the volume are
// placed, an empty plan, and an improvement.
struct TPlanCase {
    const char* Name;
    std::int64_t Volume;
    std::vector<std::int64_t> Sizes;
    std::vector<TSelection> Media;
    std::size_t Sequential;
    std::size_t Bound;
};

void PrintTo(const TPlanCase& c, std::ostream* s) {
    *s << DescribeInstance(c.Sizes, c.Volume);
}

class PlanSpanTest : public testing::TestWithParam<TPlanCase> {};

TEST_P(PlanSpanTest, PlacesAsExpected) {
    const TPlanCase& c = GetParam();
    TRecorder seen;
    const TSpanPlan plan = PlanSpan(c.Sizes, c.Volume, seen);
    std::vector<TSelection> media;
    for (const TMedium& medium : plan.Media) {
        media.push_back(medium.Items);
    }
    EXPECT_EQ(media, c.Media);
    EXPECT_EQ(plan.SequentialMedia, c.Sequential);
    EXPECT_EQ(plan.LowerBound, c.Bound);
    TMinima minima;
    CheckPlan(c.Sizes, c.Volume, plan, seen, false, minima);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlanSpanTest,
    testing::Values(
        // Greedy would take 520 + 470; the best fill is 500 + 495, and the rest makes medium 2.
        TPlanCase{"BestFillFirst", 1000, {520, 500, 495, 470}, {{1, 2}, {0, 3}}, 2, 2},
        // Items of size 0 go onto medium 1, after its best fill; the oversized one nowhere.
        TPlanCase{"EmptyItemsOnMediumOne", 10, {11, 6, 5, 4, 0, 0}, {{1, 3, 4, 5}, {2}}, 2, 2},
        // Only items of size 0 fit: they still need a medium, and get one.
        TPlanCase{"OnlyEmptyItems", 10, {20, 0, 0}, {{1, 2}}, 1, 1},
        TPlanCase{"NothingFits", 10, {20, 11}, {}, 0, 0}, TPlanCase{"NoItems", 10, {}, {}, 0, 0},
        // An item as large as the volume fills a medium alone.
        TPlanCase{"ExactFits", 10, {10, 10, 7, 3}, {{0}, {1}, {2, 3}}, 3, 3},
        // Filling in turn takes 30 + 4, then 15 + 11 + 7 + 1 (a full 34), and leaves 24, 20 and
        // 17 for a medium each: five media. Packing media 2 to 5 anew onto three gives four, the
        // bound (129 bytes onto media of 34).
        TPlanCase{"ImprovedToTheBound",
                  34,
                  {30, 24, 20, 17, 15, 11, 7, 4, 1},
                  {{0, 7}, {1, 6, 8}, {2, 5}, {3, 4}},
                  5,
                  4},
        // Every size the same: L2 counts the items above half the volume one medium each.
        TPlanCase{"LargerThanHalf", 10, {6, 6, 6}, {{0}, {1}, {2}}, 3, 3}),
    [](const testing::TestParamInfo<TPlanCase>& info) { return std::string(info.param.Name); });

// Medium 1 of a realistic collection is the single-medium answer, whatever follows; the plan holds
// every invariant.
TEST(PlanSpan, FortyFilmsOntoBluRays) {
    std::mt19937_64 random(20261232);
    const std::int64_t gb = std::int64_t{1} << 30;
    std::vector<std::int64_t> sizes(40);
    for (std::int64_t& size : sizes) {
        size = 7 * gb / 10 + static_cast<std::int64_t>(random() % (38 * gb / 10));
    }
    std::sort(sizes.rbegin(), sizes.rend());
    const std::int64_t volume = 25025314816;
    TRecorder seen;
    const TSpanPlan plan = PlanSpan(sizes, volume, seen);
    ASSERT_FALSE(plan.Media.empty());
    std::vector<TRecorder::TReport> single;
    Vantorel::SearchSubsets(sizes, volume, [&](std::int64_t remainder, const TSelection& found) {
        single.push_back({remainder, found});
    });
    EXPECT_EQ(seen.Media[0].Reports, single);
    EXPECT_EQ(plan.Media[0].Items, single.back().Selection);
    std::vector<int> placed(sizes.size(), 0);
    for (const TMedium& medium : plan.Media) {
        EXPECT_LE(medium.Total, volume);
        EXPECT_EQ(medium.Total, TotalOf(sizes, medium.Items));
        for (const std::size_t p : medium.Items) {
            ++placed[p];
        }
    }
    EXPECT_EQ(std::count(placed.begin(), placed.end(), 1), 40);
    EXPECT_LE(plan.LowerBound, plan.Media.size());
    EXPECT_GE(
        plan.LowerBound,
        static_cast<std::size_t>(
            (std::accumulate(sizes.begin(), sizes.end(), std::int64_t{0}) + volume - 1) / volume));
}

// A stop requested between media ends the plan there; a failing observer ends it at once; bad
// input is refused before the observer hears anything; a total beyond 64 bits likewise.
TEST(PlanSpan, StopsFailsAndRefuses) {
    const std::vector<std::int64_t> sizes = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    {
        TRecorder seen;
        seen.StopAfter = 2;
        const TSpanPlan plan = PlanSpan(sizes, 10, seen);
        EXPECT_TRUE(plan.Stopped);
        EXPECT_EQ(plan.Media.size(), 2u);
        EXPECT_EQ(plan.SequentialMedia, 2u);
        EXPECT_EQ(plan.LowerBound, 0u);
        EXPECT_FALSE(plan.Minimal);
        EXPECT_EQ(seen.Order.find('B'), std::string::npos);
        EXPECT_EQ(seen.Order.back(), 'F');
    }
    {
        struct TFailing : TSpanObserver {
            int Calls = 0;
            void Report(std::size_t medium, std::int64_t, const TSelection&) override {
                ++Calls;
                if (medium == 2) {
                    throw std::runtime_error("stop");
                }
            }
        } failing;
        EXPECT_THROW(PlanSpan(sizes, 10, failing), std::runtime_error);
        EXPECT_GT(failing.Calls, 1);
    }
    for (const auto& [bad, volume] :
         std::vector<std::pair<std::vector<std::int64_t>, std::int64_t>>{
             {{1, 2}, 10}, {{5, -1}, 10}, {{5, 1}, 0}}) {
        TRecorder seen;
        EXPECT_THROW(PlanSpan(bad, volume, seen), std::invalid_argument);
        EXPECT_TRUE(seen.Order.empty());
    }
    TRecorder seen;
    EXPECT_THROW(PlanSpan(std::vector<std::int64_t>{kMax, kMax}, kMax, seen), std::overflow_error);
    EXPECT_TRUE(seen.Order.empty());
}

// The bound on known cases: the total rounded up, the items above half the volume, and the
// threshold that counts which small items can share their media.
struct TBoundCase {
    std::int64_t Capacity;
    std::vector<std::int64_t> Sizes;
    std::size_t Bound;
};

TEST(MediaLowerBound, KnownValues) {
    const TBoundCase cases[] = {
        {10, {}, 0},
        {10, {0, 0}, 0},
        {10, {1}, 1},
        {10, {5, 5, 5, 5}, 2},
        {10, {6, 6, 6, 1}, 3},          // three above half; the total alone says 2
        {10, {7, 7, 7, 4, 4, 4}, 5},    // 4s cannot join a 7: 3 + 12/10 rounded up; total says 4
        {10, {9, 9, 2, 2, 2, 0}, 3},    // no 2 joins a 9, so the 2s need one more
        {10, {8, 8, 2, 2, 2}, 3},       // the 2s fill the room beside the 8s, less one
        {10, {8, 8, 2, 2}, 2},          //
        {kMax, {kMax, kMax, kMax}, 3},  // totals beyond 64 bits
        {kMax, {kMax / 2, kMax / 2, kMax / 2, kMax / 2, kMax / 2}, 3},
    };
    for (const TBoundCase& c : cases) {
        EXPECT_EQ(MediaLowerBound(c.Sizes, c.Capacity), c.Bound)
            << DescribeInstance(c.Sizes, c.Capacity);
    }
}

// Against the exact minimum on thousands of small collections: never above it, never below the
// total rounded up, and equal to it often.
TEST(MediaLowerBound, NeverAboveTheMinimum) {
    std::mt19937_64 random(20261233);
    int exact = 0;
    constexpr int kInstances = 4000;
    for (int instance = 0; instance < kInstances; ++instance) {
        const std::int64_t capacity = 5 + static_cast<std::int64_t>(random() % 40);
        std::vector<std::int64_t> sizes(random() % 12);
        std::int64_t total = 0;
        for (std::int64_t& size : sizes) {
            size = 1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(capacity));
            total += size;
        }
        std::sort(sizes.rbegin(), sizes.rend());
        const std::size_t bound = MediaLowerBound(sizes, capacity);
        const std::size_t minimum = ExactMinimum(sizes, capacity);
        ASSERT_LE(bound, minimum) << DescribeInstance(sizes, capacity);
        ASSERT_GE(bound, static_cast<std::size_t>((total + capacity - 1) / capacity));
        exact += bound == minimum ? 1 : 0;
    }
    EXPECT_GT(exact, kInstances * 3 / 4);
}

// The packing onto a given number of media, against the exact minimum: a packing it returns is a
// packing, Impossible is never said of a number that suffices, and with lists never cut short it
// always decides. The shortcut (completions from SearchSubsets) must be right when it speaks.
TEST(PackOntoMedia, AgreesWithTheExactMinimum) {
    std::mt19937_64 random(20261234);
    constexpr int kInstances = kSanitized ? 600 : 2500;
    for (int instance = 0; instance < kInstances; ++instance) {
        const std::int64_t capacity = 10 + static_cast<std::int64_t>(random() % 40);
        std::vector<std::int64_t> sizes(random() % 12);
        for (std::int64_t& size : sizes) {
            size = 1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(capacity));
            if (instance % 4 == 0) {
                size = capacity / 4 + size % 3;  // many equal sizes
            }
        }
        std::sort(sizes.rbegin(), sizes.rend());
        const std::size_t minimum = ExactMinimum(sizes, capacity);
        for (std::size_t media = 0; media <= sizes.size(); ++media) {
            for (const bool shortcut : {false, true}) {
                SCOPED_TRACE(DescribeInstance(sizes, capacity) + ", media " +
                             std::to_string(media) + (shortcut ? ", shortcut" : ""));
                TSpanTuning tuning = Unlimited();
                tuning.ExactCompletionItems = shortcut ? 0 : 32;
                TStepBudget budget(std::numeric_limits<std::uint64_t>::max());
                const TPackResult result = PackOntoMedia(sizes, capacity, media, budget, tuning);
                if (result.Outcome == EPackOutcome::Packed) {
                    ASSERT_LE(result.Media.size(), media);
                    std::vector<int> placed(sizes.size(), 0);
                    for (const TSelection& medium : result.Media) {
                        ASSERT_FALSE(medium.empty());
                        ASSERT_TRUE(std::is_sorted(medium.begin(), medium.end()));
                        ASSERT_LE(TotalOf(sizes, medium), capacity);
                        for (const std::size_t p : medium) {
                            ++placed[p];
                        }
                    }
                    ASSERT_EQ(std::count(placed.begin(), placed.end(), 1),
                              static_cast<std::ptrdiff_t>(sizes.size()));
                } else if (result.Outcome == EPackOutcome::Impossible) {
                    ASSERT_LT(media, minimum);
                }
                if (!shortcut) {
                    ASSERT_EQ(result.Outcome,
                              media >= minimum ? EPackOutcome::Packed : EPackOutcome::Impossible);
                }
            }
        }
    }
}

// The budget: no steps means no answer, a stop ends the work at the next poll, and bad input is
// refused.
TEST(PackOntoMedia, BudgetStopAndBadInput) {
    const std::vector<std::int64_t> sizes = {6, 5, 5, 4, 3, 3};
    TStepBudget none(0);
    EXPECT_EQ(PackOntoMedia(sizes, 10, 3, none).Outcome, EPackOutcome::Unknown);
    TStepBudget enough(1000000);
    EXPECT_EQ(PackOntoMedia(sizes, 10, 3, enough).Outcome, EPackOutcome::Packed);
    EXPECT_LT(enough.Left(), 1000000u);

    int polls = 0;
    TStepBudget stopped(std::uint64_t{1} << 40, [&polls] {
        ++polls;
        return true;
    });
    EXPECT_TRUE(stopped.Spend((std::uint64_t{1} << 16) - 1));
    EXPECT_EQ(polls, 0);
    EXPECT_FALSE(stopped.Spend(1));
    EXPECT_EQ(polls, 1);
    EXPECT_TRUE(stopped.Exhausted());
    EXPECT_EQ(PackOntoMedia(sizes, 10, 3, stopped).Outcome, EPackOutcome::Unknown);

    TStepBudget budget(1000);
    EXPECT_THROW(PackOntoMedia(std::vector<std::int64_t>{5, 6}, 10, 2, budget),
                 std::invalid_argument);
    EXPECT_THROW(PackOntoMedia(std::vector<std::int64_t>{11}, 10, 2, budget),
                 std::invalid_argument);
    EXPECT_THROW(PackOntoMedia(std::vector<std::int64_t>{5, 0}, 10, 2, budget),
                 std::invalid_argument);
    EXPECT_THROW(PackOntoMedia(sizes, 0, 2, budget), std::invalid_argument);
}

}  // namespace
