// The bound over multiples of a step: which step it takes, that it is never above the truth, and
// that for films a little below whole megabytes it is the truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Support/TestSupport.h"
#include "search/StepBound.h"

namespace {

using Vantorel::TStepBound;
using VantorelTest::DescribeInstance;

constexpr std::int64_t MiB = std::int64_t{1} << 20;
constexpr std::size_t kCells = std::size_t{1} << 22;

std::vector<std::int64_t> LargestFirst(std::vector<std::int64_t> sizes) {
    std::sort(sizes.rbegin(), sizes.rend());
    return sizes;
}

// n sizes q * step + rest, q uniform in [low, high], rest uniform in [restLow, restHigh].
std::vector<std::int64_t> NearMultiples(std::mt19937_64& random, std::size_t n, std::int64_t step,
                                        std::int64_t low, std::int64_t high, std::int64_t restLow,
                                        std::int64_t restHigh) {
    std::vector<std::int64_t> sizes;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t q =
            low + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(high - low + 1));
        const std::int64_t rest =
            restLow + static_cast<std::int64_t>(random() %
                                                static_cast<std::uint64_t>(restHigh - restLow + 1));
        sizes.push_back(q * step + rest);
    }
    return LargestFirst(sizes);
}

TEST(StepBound, TakesTheLargestStepTheSizesLieCloseTo) {
    std::mt19937_64 random(20261220);
    const std::int64_t bdr = 25025314816;
    struct TCase {
        const char* Name;
        std::vector<std::int64_t> Sizes;
        std::int64_t Volume;
        std::size_t Cells;
        std::int64_t Step;  // 0: none; -1: close to 700 MiB
    };
    std::vector<std::int64_t> random40;
    for (int i = 0; i < 40; ++i) {
        random40.push_back(static_cast<std::int64_t>(700 * MiB + random() % (3800 * MiB)));
    }
    std::vector<std::int64_t> exactMiB;
    for (int i = 0; i < 40; ++i) {
        exactMiB.push_back(static_cast<std::int64_t>(700 + random() % 3800) * MiB);
    }
    const TCase cases[] = {
        {"films a little below whole MiB", NearMultiples(random, 40, MiB, 700, 4500, -999, 0), bdr,
         kCells, MiB},
        {"films a little below whole MB", NearMultiples(random, 40, 1000000, 700, 4500, -999, 0),
         bdr, kCells, 1000000},
        {"films around hundreds of MB", NearMultiples(random, 40, 100000000, 7, 45, -99999, 99999),
         bdr, kCells, 100000000},
        // A step that is no round number, found from the sizes' ratios: the least squares put it
        // a little below the true one, where the rests center.
        {"films fitted to whole CDs", NearMultiples(random, 40, 700 * MiB, 2, 6, -999999, 0), bdr,
         kCells, -1},
        {"the table would be too large", NearMultiples(random, 40, MiB, 700, 4500, -999, 0), bdr,
         40 * 1000, 0},
        {"random sizes", LargestFirst(random40), bdr, kCells, 0},
        {"every rest the same", LargestFirst(exactMiB), bdr, kCells, 0},
        {"no items", {}, bdr, kCells, 0},
    };
    for (const TCase& c : cases) {
        const std::size_t mostFitting = 12;
        const TStepBound bound(c.Sizes, 0, c.Sizes.size(), c.Volume, mostFitting, c.Cells);
        EXPECT_EQ(bound.Found(), c.Step != 0) << c.Name;
        if (c.Step == 0) {
            continue;
        }
        // The step shows in the table's width: a row for each position and the end, each with the
        // multiples of the step up to the volume and the room that the rests below them may add,
        // less than a step for each item that fits.
        const std::int64_t step = c.Step < 0 ? 700 * MiB : c.Step;
        const std::size_t width = bound.Cells() / (c.Sizes.size() + 1);
        const auto least = static_cast<std::size_t>(c.Volume / step + 1);
        EXPECT_GE(width, least) << c.Name;
        EXPECT_LE(width, least + mostFitting) << c.Name;
    }
}

// Sizes near multiples of a small step, their rests below, above or on both sides of them, some
// items too small to reach half a step: at every position, for amounts around the multiples and
// between them, the bound is never above the truth, and asked with a target it tells rightly
// whether the truth may be below it. Where every rest is below the multiples and the volume is a
// multiple, the bound for the whole list is the truth.
TEST(StepBound, NeverAboveTheTruthAndExactForSizesALittleBelow) {
    std::mt19937_64 random(20261221);
    const int instances = VantorelTest::kSanitized ? 60 : 300;
    int exactChecked = 0;
    for (int instance = 0; instance < instances; ++instance) {
        const int kind = instance % 4;  // below, above, both sides, with small items
        const std::size_t n = 2 + random() % 11;
        const std::int64_t step = 1024;
        const std::int64_t noise = 1 + static_cast<std::int64_t>(random() % 9);
        std::vector<std::int64_t> sizes =
            NearMultiples(random, n, step, 1, 12, kind == 1 ? 0 : -noise, kind == 0 ? 0 : noise);
        if (kind == 3) {
            sizes.push_back(1 + static_cast<std::int64_t>(random() % 5));
            sizes = LargestFirst(sizes);
        }
        std::int64_t sum = 0;
        for (const std::int64_t size : sizes) {
            sum += size;
        }
        const bool multiple = random() % 2 == 0;
        const std::int64_t volume =
            multiple ? step * (1 + static_cast<std::int64_t>(random() % 40))
                     : 1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(sum));
        // The items larger than the volume are never taken, and the bound sees only the others.
        const auto first = static_cast<std::size_t>(
            std::partition_point(sizes.begin(), sizes.end(),
                                 [volume](std::int64_t size) { return size > volume; }) -
            sizes.begin());
        TStepBound bound(sizes, first, sizes.size(), volume, sizes.size(), kCells);
        if (!bound.Found()) {
            continue;  // no step below the volume, or rests too far apart for this many items
        }
        bound.Build();
        const VantorelTest::TSuffixTotals truth(sizes);
        for (std::size_t from = first; from <= sizes.size(); ++from) {
            for (int sample = 0; sample < 40; ++sample) {
                const std::int64_t remaining =
                    sample < 20 ? volume - sample
                                : static_cast<std::int64_t>(random() %
                                                            static_cast<std::uint64_t>(volume + 1));
                if (remaining < 0) {
                    continue;
                }
                const std::int64_t exact = truth.LeastRemainder(from, remaining);
                const std::int64_t least = bound.LeastRemainder(from, remaining);
                ASSERT_LE(least, exact) << DescribeInstance(sizes, volume) << "; from " << from
                                        << ", remaining " << remaining;
                ASSERT_GE(least, 0);
                for (const std::int64_t target : {least, least + 1, exact, exact + 1}) {
                    ASSERT_EQ(bound.LeastRemainder(from, remaining, target) < target,
                              least < target)
                        << DescribeInstance(sizes, volume) << "; from " << from << ", remaining "
                        << remaining << ", target " << target;
                }
            }
        }
        if (kind == 0 && multiple && first == 0) {
            ++exactChecked;
            EXPECT_EQ(bound.LeastRemainder(0, volume), truth.LeastRemainder(0, volume))
                << DescribeInstance(sizes, volume);
        }
    }
    EXPECT_GE(exactChecked, instances / 20);
}

// Forty films a little below whole MiB onto a BD-R: the bound for the whole list, which the
// search stops at, is the least remainder there is, found here by meeting in the middle.
TEST(StepBound, KnowsTheOptimumOfRoundedFilms) {
    std::mt19937_64 random(20261222);
    const std::int64_t bdr = 25025314816;
    for (int instance = 0; instance < 3; ++instance) {
        const std::vector<std::int64_t> sizes = NearMultiples(random, 40, MiB, 700, 4500, -999, 0);
        TStepBound bound(sizes, 0, sizes.size(), bdr, 40, kCells);
        ASSERT_TRUE(bound.Found());
        bound.Build();
        // Meeting in the middle over the two halves.
        const auto totals = [](const std::vector<std::int64_t>& part) {
            std::vector<std::int64_t> sums{0};
            for (const std::int64_t size : part) {
                const std::size_t count = sums.size();
                for (std::size_t i = 0; i < count; ++i) {
                    sums.push_back(sums[i] + size);
                }
            }
            std::sort(sums.begin(), sums.end());
            return sums;
        };
        const std::vector<std::int64_t> a = totals({sizes.begin(), sizes.begin() + 20});
        const std::vector<std::int64_t> b = totals({sizes.begin() + 20, sizes.end()});
        std::int64_t least = bdr;
        for (const std::int64_t x : a) {
            if (x <= bdr) {
                least =
                    std::min(least, bdr - x - *(std::upper_bound(b.begin(), b.end(), bdr - x) - 1));
            }
        }
        EXPECT_EQ(bound.LeastRemainder(0, bdr), least) << instance;
    }
}

}  // namespace
