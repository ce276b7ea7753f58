// Planning several media: every item placed once, each medium within the volume, never more media
// than first-fit or best-fit decreasing, the bounds never above the true minimum, the order of fill
// as promised, stop requests honoured with a complete plan, and each method right whenever it
// says something. The truth comes from exhaustive checks on small collections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Support/TestSupport.h"
#include "search/Item.h"
#include "search/Span.h"
#include "search/SpanBounds.h"
#include "search/SpanExchange.h"
#include "search/SpanFit.h"
#include "search/SpanOrder.h"
#include "search/SpanPacking.h"
#include "search/SpanSlack.h"

namespace {

// Whether `packing` holds every item of `sizes` exactly once, each medium within the capacity with
// its load right.
bool IsPacking(const Vantorel::TPacking& packing, std::span<const std::int64_t> sizes,
               std::int64_t capacity) {
    if (packing.Media.size() != packing.Loads.size()) {
        return false;
    }
    std::vector<char> seen(sizes.size(), 0);
    for (std::size_t k = 0; k < packing.Count(); ++k) {
        std::int64_t load = 0;
        for (const std::uint32_t i : packing.Media[k]) {
            if (i >= sizes.size() || seen[i] != 0 || sizes[i] > capacity - load) {
                return false;
            }
            seen[i] = 1;
            load += sizes[i];
        }
        if (load != packing.Loads[k] || packing.Media[k].empty()) {
            return false;
        }
    }
    return std::find(seen.begin(), seen.end(), 0) == seen.end();
}

using Vantorel::EPackOutcome;
using Vantorel::ESpanMethod;
using Vantorel::PackOntoMedia;
using Vantorel::PlanSpan;
using Vantorel::TMedium;
using Vantorel::TPacking;
using Vantorel::TPackResult;
using Vantorel::TPackTuning;
using Vantorel::TSelection;
using Vantorel::TSpanObserver;
using Vantorel::TSpanPlan;
using Vantorel::TSpanStatus;
using Vantorel::TSpanTuning;
using Vantorel::TStepBudget;
using VantorelTest::DescribeInstance;
using VantorelTest::kSanitized;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

// The fewest media of `volume` bytes that hold every size (each from 1 to the volume), over every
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

std::int64_t TotalOf(const std::vector<std::int64_t>& sizes, const TSelection& positions) {
    std::int64_t total = 0;
    for (const std::size_t p : positions) {
        total += sizes[p];
    }
    return total;
}

// The promise on the order of the media: totals never grow, and no item on a medium fits into the
// room left on a medium before it.
void ExpectOrderOfFill(const std::vector<std::int64_t>& sizes, std::int64_t volume,
                       const std::vector<TSelection>& media) {
    std::int64_t previous = kMax;
    std::int64_t widestRoomBefore = -1;
    for (std::size_t k = 0; k < media.size(); ++k) {
        const std::int64_t total = TotalOf(sizes, media[k]);
        EXPECT_LE(total, previous) << "medium " << k + 1;
        previous = total;
        for (const std::size_t p : media[k]) {
            EXPECT_GT(sizes[p], widestRoomBefore) << "medium " << k + 1 << " position " << p;
        }
        widestRoomBefore = std::max(widestRoomBefore, volume - total);
    }
}

// Everything an observer is told; optionally asks to stop.
struct TRecorder : TSpanObserver {
    std::vector<TSpanStatus> Improvements;
    std::size_t Workings = 0;
    std::size_t Polls = 0;
    std::size_t StopAfterPolls = std::numeric_limits<std::size_t>::max();

    void Improved(const TSpanStatus& status) override { Improvements.push_back(status); }
    void Working(const TSpanStatus&) override { ++Workings; }
    bool StopRequested() override { return ++Polls > StopAfterPolls; }
};

// Every check on a plan that holds whatever the collection.
void CheckPlan(const std::vector<std::int64_t>& sizes, std::int64_t volume, const TSpanPlan& plan,
               const TRecorder& seen, std::size_t minimum) {
    SCOPED_TRACE(DescribeInstance(sizes, volume));
    const std::size_t n = sizes.size();
    std::vector<std::int64_t> fitting;
    std::size_t empty = 0;
    std::vector<std::size_t> oversized;
    for (std::size_t i = 0; i < n; ++i) {
        if (sizes[i] > volume) {
            oversized.push_back(i);
        } else if (sizes[i] == 0) {
            ++empty;
        } else {
            fitting.push_back(sizes[i]);
        }
    }
    EXPECT_EQ(plan.Oversized, oversized);
    EXPECT_EQ(plan.EmptyItems, empty);
    EXPECT_EQ(plan.Volume, volume);

    // Every item that fits on exactly one medium, the empty ones on medium 1, each medium within
    // the volume, its total right and its positions increasing.
    std::vector<int> placed(n, 0);
    std::vector<TSelection> media;
    for (std::size_t k = 0; k < plan.Media.size(); ++k) {
        const TMedium& medium = plan.Media[k];
        EXPECT_FALSE(medium.Items.empty());
        EXPECT_TRUE(std::is_sorted(medium.Items.begin(), medium.Items.end()));
        for (const std::size_t p : medium.Items) {
            ASSERT_LT(p, n);
            ++placed[p];
            if (sizes[p] == 0) {
                EXPECT_EQ(k, 0u) << "an empty item is on medium " << k + 1;
            }
        }
        EXPECT_EQ(medium.Total, TotalOf(sizes, medium.Items));
        EXPECT_LE(medium.Total, volume);
        media.push_back(medium.Items);
    }
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(placed[i], sizes[i] <= volume ? 1 : 0) << "position " << i;
    }
    ExpectOrderOfFill(sizes, volume, media);

    // Never worse than first fit or best fit, which are what the plan says they are.
    EXPECT_EQ(plan.FirstFitMedia, Vantorel::FirstFitDecreasing(fitting, volume).Count());
    EXPECT_EQ(plan.BestFitMedia, Vantorel::BestFitDecreasing(fitting, volume).Count());
    if (!fitting.empty()) {
        EXPECT_LE(plan.Media.size(), plan.FirstFitMedia);
        EXPECT_LE(plan.Media.size(), plan.BestFitMedia);
    }

    // The bound: never above the true minimum nor the plan; equal to the plan only when minimal.
    const std::size_t used = plan.Media.size();
    EXPECT_LE(plan.LowerBound, minimum);
    EXPECT_LE(plan.LowerBound, used);
    EXPECT_GE(used, minimum);

    // Each better plan was told as found, fewer media each time, the last one the plan's own
    // (the order of fill may still have emptied a medium).
    if (!fitting.empty()) {
        ASSERT_FALSE(seen.Improvements.empty());
        EXPECT_EQ(seen.Improvements.front().Method, ESpanMethod::FirstFit);
        for (std::size_t i = 1; i < seen.Improvements.size(); ++i) {
            EXPECT_LT(seen.Improvements[i].Media, seen.Improvements[i - 1].Media);
        }
        EXPECT_GE(seen.Improvements.back().Media, used);
        EXPECT_EQ(seen.Improvements.back().Method, plan.Method);
    }
}

std::vector<std::int64_t> Fitting(const std::vector<std::int64_t>& sizes, std::int64_t volume) {
    std::vector<std::int64_t> fitting;
    for (const std::int64_t size : sizes) {
        if (size > 0 && size <= volume) {
            fitting.push_back(size);
        }
    }
    return fitting;
}

// The fewest media any plan of sizes needs: those of the items that fit, or one for items of size
// 0 alone.
std::size_t MinimumOf(const std::vector<std::int64_t>& sizes, std::int64_t volume) {
    const std::vector<std::int64_t> fitting = Fitting(sizes, volume);
    if (fitting.empty()) {
        return std::count(sizes.begin(), sizes.end(), 0) > 0 ? 1 : 0;
    }
    return ExactMinimum(fitting, volume);
}

// A small collection of one of several kinds, largest first.
std::vector<std::int64_t> Generate(int family, std::size_t n, std::int64_t& volume,
                                   std::mt19937_64& random) {
    const auto below = [&random](std::uint64_t bound) {
        return static_cast<std::int64_t>(random() % bound);
    };
    volume = 10 + below(30);
    std::vector<std::int64_t> sizes(n);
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
            default:  // a fifth to seven tenths of the volume: where first fit errs most
                size = volume / 5 + below(static_cast<std::uint64_t>(volume / 2));
                break;
        }
    }
    std::sort(sizes.rbegin(), sizes.rend());
    return sizes;
}

// Small collections of many kinds, each planned with the program's tuning and with a budget large
// enough for the exact search to decide, every plan checked against exhaustive answers.
TEST(PlanSpan, MatchesExhaustiveChecksOnGeneratedCollections) {
    constexpr int kInstances = kSanitized ? 600 : 3000;
    std::mt19937_64 random(20261231);
    std::size_t improved = 0;
    TSpanTuning thorough;
    thorough.BaseSteps = thorough.MaxSteps = 200'000'000;
    TSpanTuning quick;
    quick.BaseSteps = 20'000;
    quick.StepsPerItem = 0;
    for (int instance = 0; instance < kInstances; ++instance) {
        const auto n = static_cast<std::size_t>(random() % 14);
        std::int64_t volume = 0;
        const std::vector<std::int64_t> sizes = Generate(instance % 7, n, volume, random);
        const std::size_t minimum = MinimumOf(sizes, volume);
        for (const TSpanTuning* tuning : {&quick, &thorough}) {
            TRecorder seen;
            const TSpanPlan plan = PlanSpan(sizes, volume, seen, *tuning);
            CheckPlan(sizes, volume, plan, seen, minimum);
            EXPECT_FALSE(plan.Stopped);
            if (tuning == &thorough) {
                // Nothing cut short: the exact search finds the fewest media and proves it.
                EXPECT_EQ(plan.Media.size(), minimum) << DescribeInstance(sizes, volume);
                EXPECT_EQ(plan.LowerBound, minimum) << DescribeInstance(sizes, volume);
            }
            improved += plan.Media.size() < plan.FirstFitMedia ? 1 : 0;
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
    // The collections reach the search for fewer media often enough for the checks to mean
    // something.
    EXPECT_GE(improved, static_cast<std::size_t>(kInstances) / 100);
}

// Collections whose plan is known, in the order of fill.
struct TPlanCase {
    const char* Name;
    std::int64_t Volume;
    std::vector<std::int64_t> Sizes;
    std::vector<TSelection> Media;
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
    EXPECT_EQ(plan.LowerBound, c.Bound);
    CheckPlan(c.Sizes, c.Volume, plan, seen, MinimumOf(c.Sizes, c.Volume));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlanSpanTest,
    testing::Values(
        // First fit takes 520 + 470 and 500 + 495; the fuller one comes first.
        TPlanCase{"FullestFirst", 1000, {520, 500, 495, 470}, {{1, 2}, {0, 3}}, 2},
        // Items of size 0 go onto medium 1; the one too large nowhere.
        TPlanCase{"EmptyItemsOnMediumOne", 10, {11, 6, 5, 4, 0, 0}, {{1, 3, 4, 5}, {2}}, 2},
        // Only items of size 0 fit: they still need a medium, and get one.
        TPlanCase{"OnlyEmptyItems", 10, {20, 0, 0}, {{1, 2}}, 1},
        TPlanCase{"NothingFits", 10, {20, 11}, {}, 0}, TPlanCase{"NoItems", 10, {}, {}, 0},
        // An item as large as the volume fills a medium alone.
        TPlanCase{"ExactFits", 10, {10, 10, 7, 3}, {{0}, {1}, {2, 3}}, 3},
        // First fit takes five media (30 + 4, 24 + 7 + 1, 20 + 11, 17 + 15, nothing fits the
        // rest): four are enough and the bound says so (129 bytes onto media of 34).
        TPlanCase{"FewerThanFirstFit",
                  34,
                  {30, 24, 20, 17, 15, 11, 7, 4, 1},
                  {{0, 7}, {1, 6, 8}, {3, 4}, {2, 5}},
                  4},
        // Every size the same, above half the volume: a medium each.
        TPlanCase{"LargerThanHalf", 10, {6, 6, 6}, {{0}, {1}, {2}}, 3}),
    [](const testing::TestParamInfo<TPlanCase>& info) { return std::string(info.param.Name); });

// A stop requested at any poll still gives a complete plan, marked stopped, never worse than first
// fit; and the planning polls often: many times on a collection whose search runs long.
TEST(PlanSpan, StopsWithACompletePlan) {
    std::mt19937_64 random(7);
    std::vector<std::int64_t> sizes;
    for (int t = 0; t < 167; ++t) {  // triplets that fill media of 1000 exactly
        const std::int64_t a = 380 + static_cast<std::int64_t>(random() % 111);
        const std::int64_t b = 250 + static_cast<std::int64_t>(random() % ((1000 - a) / 2 - 249));
        sizes.insert(sizes.end(), {a, b, 1000 - a - b});
    }
    std::sort(sizes.rbegin(), sizes.rend());
    TSpanTuning tuning;
    tuning.BaseSteps = 2'000'000;
    tuning.StepsPerItem = 0;
    TRecorder full;
    const TSpanPlan unstopped = PlanSpan(sizes, 1000, full, tuning);
    ASSERT_GT(full.Polls, 100u);
    for (const std::size_t stopAfter :
         {std::size_t{0}, std::size_t{1}, std::size_t{5}, full.Polls / 3, full.Polls - 2}) {
        SCOPED_TRACE("stop after " + std::to_string(stopAfter) + " polls");
        TRecorder seen;
        seen.StopAfterPolls = stopAfter;
        const TSpanPlan plan = PlanSpan(sizes, 1000, seen, tuning);
        EXPECT_TRUE(plan.Stopped);
        EXPECT_EQ(seen.Polls, stopAfter + 1) << "polled again after the stop";
        std::vector<int> placed(sizes.size(), 0);
        for (const TMedium& medium : plan.Media) {
            EXPECT_LE(medium.Total, 1000);
            for (const std::size_t p : medium.Items) {
                ++placed[p];
            }
        }
        EXPECT_EQ(std::count(placed.begin(), placed.end(), 1),
                  static_cast<std::ptrdiff_t>(sizes.size()));
        EXPECT_LE(plan.Media.size(), plan.FirstFitMedia);
        EXPECT_GE(plan.Media.size(), unstopped.Media.size());
    }
    EXPECT_FALSE(unstopped.Stopped);
}

// A failing observer ends the planning; bad input is refused before the observer hears anything;
// a total beyond 64 bits likewise.
TEST(PlanSpan, FailsAndRefuses) {
    const std::vector<std::int64_t> sizes = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    {
        struct TFailing : TSpanObserver {
            void Improved(const TSpanStatus&) override { throw std::runtime_error("stop"); }
        } failing;
        EXPECT_THROW(PlanSpan(sizes, 10, failing), std::runtime_error);
    }
    for (const auto& [bad, volume] :
         std::vector<std::pair<std::vector<std::int64_t>, std::int64_t>>{
             {{1, 2}, 10}, {{5, -1}, 10}, {{5, 1}, 0}}) {
        TRecorder seen;
        EXPECT_THROW(PlanSpan(bad, volume, seen), std::invalid_argument);
        EXPECT_TRUE(seen.Improvements.empty());
    }
    TRecorder seen;
    EXPECT_THROW(PlanSpan(std::vector<std::int64_t>{kMax, kMax}, kMax, seen), std::overflow_error);
    EXPECT_TRUE(seen.Improvements.empty());
}

// The same collection always gets the same plan.
TEST(PlanSpan, IsRepeatable) {
    std::mt19937_64 random(11);
    std::vector<std::int64_t> sizes(400);
    for (std::int64_t& size : sizes) {
        size = 250001 + static_cast<std::int64_t>(random() % 250000);
    }
    std::sort(sizes.rbegin(), sizes.rend());
    TSpanTuning tuning;
    tuning.BaseSteps = 3'000'000;
    TRecorder first;
    TRecorder second;
    const TSpanPlan a = PlanSpan(sizes, 1000000, first, tuning);
    const TSpanPlan b = PlanSpan(sizes, 1000000, second, tuning);
    ASSERT_EQ(a.Media.size(), b.Media.size());
    for (std::size_t k = 0; k < a.Media.size(); ++k) {
        EXPECT_EQ(a.Media[k].Items, b.Media[k].Items);
    }
    EXPECT_LT(a.Media.size(), a.FirstFitMedia);
}

// The bounds on known cases.
struct TBoundCase {
    std::int64_t Capacity;
    std::vector<std::int64_t> Sizes;
    std::size_t L2;
    std::size_t Best;
};

TEST(MediaLowerBound, KnownValues) {
    const TBoundCase cases[] = {
        {10, {}, 0, 0},
        {10, {0, 0}, 0, 0},
        {10, {1}, 1, 1},
        {10, {5, 5, 5, 5}, 2, 2},
        {10, {6, 6, 6, 1}, 3, 3},        // three above half; the total alone says 2
        {10, {7, 7, 7, 4, 4, 4}, 5, 5},  // 4s cannot join a 7: 3 + 12/10 rounded up
        {10, {9, 9, 2, 2, 2, 0}, 3, 3},  // no 2 joins a 9, so the 2s need one more
        {10, {8, 8, 2, 2, 2}, 3, 3},     // the 2s fill the room beside the 8s, less one
        {10, {8, 8, 2, 2}, 2, 2},
        // Seven items of 35%: L2 sees their total, 3 media's worth; but no three share a medium,
        // which the dual feasible functions see: 4.
        {100, {35, 35, 35, 35, 35, 35, 35}, 3, 4},
        {kMax, {kMax, kMax, kMax}, 3, 3},  // totals beyond 64 bits
        {kMax, {kMax / 2, kMax / 2, kMax / 2, kMax / 2, kMax / 2}, 3, 3},
    };
    for (const TBoundCase& c : cases) {
        SCOPED_TRACE(DescribeInstance(c.Sizes, c.Capacity));
        EXPECT_EQ(Vantorel::MartelloTothBound(c.Sizes, c.Capacity), c.L2);
        EXPECT_EQ(Vantorel::MediaLowerBound(c.Sizes, c.Capacity), c.Best);
    }
}

// Every bound, with every parameter, against the exact minimum on thousands of small collections:
// never above it; the best of them equal to it on most.
TEST(MediaLowerBound, NeverAboveTheMinimum) {
    std::mt19937_64 random(20261233);
    int exact = 0;
    constexpr int kInstances = kSanitized ? 1000 : 4000;
    for (int instance = 0; instance < kInstances; ++instance) {
        const std::int64_t capacity = 5 + static_cast<std::int64_t>(random() % 60);
        std::vector<std::int64_t> sizes(random() % 12);
        std::int64_t total = 0;
        for (std::int64_t& size : sizes) {
            // Half of them between a quarter and half the capacity, where the bounds differ most.
            size =
                instance % 2 == 0
                    ? 1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(capacity))
                    : capacity / 4 + 1 +
                          static_cast<std::int64_t>(random() %
                                                    static_cast<std::uint64_t>(capacity / 4 + 1));
            total += size;
        }
        std::sort(sizes.rbegin(), sizes.rend());
        SCOPED_TRACE(DescribeInstance(sizes, capacity));
        const std::size_t minimum = ExactMinimum(sizes, capacity);
        ASSERT_LE(Vantorel::MartelloTothBound(sizes, capacity), minimum);
        for (std::int64_t k = 1; k <= 20; ++k) {
            ASSERT_LE(Vantorel::FeketeSchepersBound(sizes, capacity, k), minimum) << "k " << k;
        }
        for (std::int64_t lambda = 1; lambda <= capacity / 2; ++lambda) {
            ASSERT_LE(Vantorel::CarlierClautiauxMoukrimBound(sizes, capacity, lambda), minimum)
                << "lambda " << lambda;
        }
        const std::size_t bound = Vantorel::MediaLowerBound(sizes, capacity);
        ASSERT_LE(bound, minimum);
        ASSERT_GE(bound, static_cast<std::size_t>((total + capacity - 1) / capacity));
        exact += bound == minimum ? 1 : 0;
    }
    EXPECT_GT(exact, kInstances * 3 / 4);
}

// First fit and best fit against the plain quadratic methods they speed up.
TEST(FitDecreasing, AgreesWithThePlainMethods) {
    std::mt19937_64 random(5);
    for (int instance = 0; instance < 300; ++instance) {
        const std::int64_t capacity = 100 + static_cast<std::int64_t>(random() % 1000);
        std::vector<std::int64_t> sizes(random() % 400);
        for (std::int64_t& size : sizes) {
            size = 1 + static_cast<std::int64_t>(
                           random() %
                           static_cast<std::uint64_t>(instance % 2 == 0 ? capacity : capacity / 8));
        }
        std::sort(sizes.rbegin(), sizes.rend());
        std::vector<std::int64_t> firstLoads;
        std::vector<std::int64_t> bestLoads;
        for (const std::int64_t size : sizes) {
            auto first = std::find_if(firstLoads.begin(), firstLoads.end(),
                                      [&](std::int64_t load) { return load + size <= capacity; });
            if (first == firstLoads.end()) {
                firstLoads.push_back(size);
            } else {
                *first += size;
            }
            auto best = bestLoads.end();
            for (auto it = bestLoads.begin(); it != bestLoads.end(); ++it) {
                if (*it + size <= capacity && (best == bestLoads.end() || *it > *best)) {
                    best = it;
                }
            }
            if (best == bestLoads.end()) {
                bestLoads.push_back(size);
            } else {
                *best += size;
            }
        }
        const TPacking first = Vantorel::FirstFitDecreasing(sizes, capacity);
        const TPacking best = Vantorel::BestFitDecreasing(sizes, capacity);
        ASSERT_TRUE(IsPacking(first, sizes, capacity));
        ASSERT_TRUE(IsPacking(best, sizes, capacity));
        EXPECT_EQ(first.Loads, firstLoads);
        std::vector<std::int64_t> loads = best.Loads;
        std::sort(loads.begin(), loads.end());
        std::sort(bestLoads.begin(), bestLoads.end());
        EXPECT_EQ(loads, bestLoads);
    }
}

// A packing of random shape, each item onto a medium chosen at random among those it fits.
TPacking RandomPacking(const std::vector<std::int64_t>& sizes, std::int64_t capacity,
                       std::mt19937_64& random) {
    TPacking packing;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::vector<std::size_t> fits;
        for (std::size_t k = 0; k < packing.Count(); ++k) {
            if (packing.Loads[k] + sizes[i] <= capacity) {
                fits.push_back(k);
            }
        }
        if (fits.empty() || random() % 4 == 0) {
            packing.Add({static_cast<std::uint32_t>(i)}, sizes[i]);
        } else {
            const std::size_t k = fits[random() % fits.size()];
            packing.Media[k].push_back(static_cast<std::uint32_t>(i));
            packing.Loads[k] += sizes[i];
        }
    }
    return packing;
}

std::vector<TSelection> AsSelections(const TPacking& packing) {
    std::vector<TSelection> media;
    for (const auto& medium : packing.Media) {
        media.emplace_back(medium.begin(), medium.end());
    }
    return media;
}

// The order of fill on packings of every shape: the same items, no more media, the promise kept.
TEST(OrderByFill, KeepsItsPromiseOnAnyPacking) {
    std::mt19937_64 random(9);
    for (int instance = 0; instance < 500; ++instance) {
        const std::int64_t capacity = 50 + static_cast<std::int64_t>(random() % 100);
        std::vector<std::int64_t> sizes(random() % 60);
        for (std::int64_t& size : sizes) {
            size = 1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(capacity));
        }
        std::sort(sizes.rbegin(), sizes.rend());
        TPacking packing = RandomPacking(sizes, capacity, random);
        const std::size_t before = packing.Count();
        Vantorel::OrderByFill(sizes, capacity, packing);
        SCOPED_TRACE(DescribeInstance(sizes, capacity));
        ASSERT_TRUE(IsPacking(packing, sizes, capacity));
        EXPECT_LE(packing.Count(), before);
        ExpectOrderOfFill(sizes, capacity, AsSelections(packing));
    }
}

// The exchange and minimum bin slack: what they return is a packing, with fewer media when the
// exchange says so and within the limit when minimum bin slack returns one.
TEST(Improvement, ExchangeAndMinimumSlackReturnPackings) {
    std::mt19937_64 random(13);
    int reduced = 0;
    for (int instance = 0; instance < 400; ++instance) {
        const std::int64_t capacity = 100;
        std::vector<std::int64_t> sizes(20 + random() % 80);
        for (std::int64_t& size : sizes) {
            size = 20 + static_cast<std::int64_t>(random() % 50);
        }
        std::sort(sizes.rbegin(), sizes.rend());
        SCOPED_TRACE(DescribeInstance(sizes, capacity));
        TPacking packing = RandomPacking(sizes, capacity, random);
        const std::size_t before = packing.Count();
        TStepBudget budget(1'000'000);
        const bool fewer = Vantorel::ReduceByExchange(sizes, capacity, packing, budget);
        ASSERT_TRUE(IsPacking(packing, sizes, capacity));
        EXPECT_EQ(packing.Count() < before, fewer);
        EXPECT_LE(packing.Count(), before);
        reduced += fewer ? 1 : 0;

        const std::vector<std::uint32_t> order =
            Vantorel::PerturbedOrder(sizes, static_cast<std::uint64_t>(instance % 5));
        EXPECT_EQ(order, Vantorel::PerturbedOrder(sizes, static_cast<std::uint64_t>(instance % 5)));
        for (const std::size_t limit : {std::size_t{0}, before / 2, sizes.size()}) {
            TStepBudget steps(kUnlimited);
            const std::optional<TPacking> built =
                Vantorel::MinimumSlackPacking(sizes, capacity, order, limit, steps);
            if (built) {
                ASSERT_TRUE(IsPacking(*built, sizes, capacity));
                EXPECT_LE(built->Count(), limit);
            }
            if (limit == sizes.size()) {
                EXPECT_TRUE(built.has_value());
            }
        }
    }
    EXPECT_GT(reduced, 100);
}

// The budget: a part spends from the whole, a stop seen by a part ends the whole.
TEST(StepBudget, PartsAndPolls) {
    int polls = 0;
    TStepBudget budget(100000, [&polls] { return ++polls > 3; });
    TStepBudget part = budget.Part(10000);
    EXPECT_EQ(part.Left(), 10000u);
    EXPECT_TRUE(part.Spend(4000));
    EXPECT_EQ(polls, 0);
    EXPECT_TRUE(part.Spend(100));  // 4096 steps spent: a poll
    EXPECT_EQ(polls, 1);
    EXPECT_TRUE(part.Spend(4900));
    EXPECT_EQ(polls, 2);
    budget.Settle(10000, part);
    EXPECT_EQ(budget.Left(), 91000u);
    EXPECT_FALSE(budget.Stopped());
    TStepBudget second = budget.Part(kUnlimited);
    EXPECT_EQ(second.Left(), 91000u);
    EXPECT_TRUE(second.Spend(4096));
    EXPECT_FALSE(second.Spend(4096));
    budget.Settle(kUnlimited, second);
    EXPECT_TRUE(budget.Stopped());
    EXPECT_TRUE(budget.Exhausted());
}

// The exact packing onto a given number of media, against the exact minimum: a packing it returns
// is a packing, Impossible is never said of a number that suffices, and with lists never cut short
// it always decides. The shortcut (completions from SearchSubsets) must be right when it speaks.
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
                TPackTuning tuning;
                tuning.CompletionsPerMedium = std::size_t{1} << 20;
                tuning.ExactCompletionItems = shortcut ? 0 : 32;
                TStepBudget budget(kUnlimited);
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

// No steps means no answer, a stop ends the work, and bad input is refused.
TEST(PackOntoMedia, BudgetStopAndBadInput) {
    const std::vector<std::int64_t> sizes = {6, 5, 5, 4, 3, 3};
    TStepBudget none(0);
    EXPECT_EQ(PackOntoMedia(sizes, 10, 3, none).Outcome, EPackOutcome::Unknown);
    TStepBudget enough(1000000);
    EXPECT_EQ(PackOntoMedia(sizes, 10, 3, enough).Outcome, EPackOutcome::Packed);
    EXPECT_LT(enough.Left(), 1000000u);

    TStepBudget stopped(std::uint64_t{1} << 40, [] { return true; });
    EXPECT_FALSE(stopped.Spend(TStepBudget::kPollSteps));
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
