// The bounds that let the search skip: never above the truth, the truth where the tables reach,
// and tables that stay within their cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "Support/TestSupport.h"
#include "search/SearchBounds.h"

namespace {

using VantorelTest::DescribeInstance;

using Vantorel::TSubsetBounds;
using Vantorel::TTableLimits;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The least remainder of any combination of sizes[from..] that fits into remaining, by trying
// every combination.
std::int64_t TrueLeastRemainder(const std::vector<std::int64_t>& sizes, std::size_t from,
                                std::int64_t remaining) {
    const std::size_t count = sizes.size() - from;
    std::int64_t least = remaining;
    for (std::uint32_t mask = 0; mask < (1u << count); ++mask) {
        std::int64_t left = remaining;
        bool fits = true;
        for (std::size_t i = 0; i < count && fits; ++i) {
            if ((mask & (1u << i)) != 0) {
                fits = sizes[from + i] <= left;
                left -= fits ? sizes[from + i] : 0;
            }
        }
        if (fits) {
            least = std::min(least, left);
        }
    }
    return least;
}

// On generated lists, at every stage of the tail's growth, for every position and every
// remaining amount up to the volume: the bound is never above the truth, it is the truth at the
// first position of every run of equal sizes in the tail, and it keeps the remainder's residue
// modulo the common divisor.
TEST(SubsetBounds, NeverAboveTheTruthAndExactWhereTheTablesReach) {
    std::mt19937_64 random(20261214);
    for (int instance = 0; instance < 300; ++instance) {
        const std::size_t n = 1 + random() % 9;
        const std::int64_t divisor = 1 + static_cast<std::int64_t>(random() % 3);
        const std::int64_t range = (instance % 3 == 0) ? 3 : 15;  // small ranges repeat sizes
        std::vector<std::int64_t> sizes(n);
        for (std::int64_t& size : sizes) {
            size =
                divisor * static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(range));
        }
        std::sort(sizes.rbegin(), sizes.rend());
        const std::int64_t volume = 1 + static_cast<std::int64_t>(random() % 60);
        TSubsetBounds bounds(sizes, volume, TTableLimits{1000});
        do {
            const std::size_t tail = bounds.TailStart();
            for (std::size_t from = 0; from <= n; ++from) {
                for (std::int64_t remaining = 0; remaining <= volume; ++remaining) {
                    const std::int64_t truth = TrueLeastRemainder(sizes, from, remaining);
                    const std::int64_t bound = bounds.LeastRemainder(from, remaining);
                    ASSERT_LE(bound, truth) << DescribeInstance(sizes, volume) << "; from " << from
                                            << ", remaining " << remaining << ", tail " << tail;
                    ASSERT_GE(bound, 0);
                    const std::size_t fitting = bounds.FirstFitting(from, remaining);
                    // Exact where the first fitting item starts a run of equal sizes in the tail
                    // (the tail's first item starts one whatever comes before it).
                    const bool startsRunInTail =
                        fitting < n && sizes[fitting] > 0 && fitting >= tail &&
                        (fitting == tail || sizes[fitting - 1] != sizes[fitting]);
                    if (startsRunInTail) {
                        ASSERT_EQ(bound, truth) << DescribeInstance(sizes, volume) << "; from "
                                                << from << ", remaining " << remaining;
                    }
                    std::int64_t g = 0;
                    for (std::size_t i = from; i < n; ++i) {
                        g = std::gcd(g, sizes[i]);
                    }
                    if (g > 0) {
                        ASSERT_EQ(bound % g, remaining % g) << DescribeInstance(sizes, volume);
                    }
                }
            }
        } while (bounds.GrowTail());
        // The whole list tabulated, except items larger than the volume, which are never taken.
        const auto usable = std::partition_point(sizes.begin(), sizes.end(),
                                                 [volume](std::int64_t s) { return s > volume; });
        EXPECT_EQ(bounds.TailStart(), static_cast<std::size_t>(usable - sizes.begin()))
            << DescribeInstance(sizes, volume);
    }
}

// The largest total at most each amount that a combination of the items from each position on can
// make, by dynamic programming over the reachable totals: Largest[p][r] for r up to the volume.
struct TTruthTable {
    std::vector<std::vector<std::int64_t>> Largest;

    TTruthTable(const std::vector<std::int64_t>& sizes, std::int64_t volume) {
        const auto width = static_cast<std::size_t>(volume) + 1;
        std::vector<char> reachable(width, 0);
        reachable[0] = 1;
        Largest.assign(sizes.size() + 1, std::vector<std::int64_t>(width, 0));
        for (std::size_t p = sizes.size() + 1; p-- > 0;) {
            if (p < sizes.size()) {
                const auto size = static_cast<std::size_t>(sizes[p]);
                for (std::size_t t = width; t-- > size;) {
                    reachable[t] = static_cast<char>(reachable[t] | reachable[t - size]);
                }
            }
            std::int64_t largest = 0;
            for (std::size_t t = 0; t < width; ++t) {
                largest = reachable[t] ? static_cast<std::int64_t>(t) : largest;
                Largest[p][t] = largest;
            }
        }
    }
};

// Lists of up to 48 items whose sizes all leave one remainder modulo a common modulus, as CD track
// rips do (44 + 2352 k), some with a few items that do not: for every position and for amounts up
// to the volume, the bound is never above the truth, with tables or without. Where the sizes form
// an arithmetic progression, every total that the residues of the counts allow is reachable, so
// without tables the bound is the truth: that holds only if every count is weighed right, those
// looked at one by one and those bounded together alike. With a modulus of 256 or more, more than
// three strays beside a progression (a quarter of the items at most) are each tried with it, and
// the bound is still the truth.
TEST(SubsetBounds, SeesTheResidueOfEachCountOfItems) {
    std::mt19937_64 random(20261215);
    const int instances = VantorelTest::kSanitized ? 50 : 400;
    for (int instance = 0; instance < instances; ++instance) {
        // Progression, residue class, with strays, equal sizes, progression with many strays.
        const int kind = instance % 5;
        const bool manyStrays = kind == 4;
        // Many strays: four to six, beside at least three times as many regular items.
        const std::size_t strayCount = 4 + random() % 3;
        const std::size_t n = manyStrays ? 3 * strayCount + random() % 4 : 17 + random() % 32;
        const std::int64_t modulus = manyStrays ? 256 + static_cast<std::int64_t>(random() % 50)
                                                : 2 + static_cast<std::int64_t>(random() % 40);
        const std::int64_t residue = static_cast<std::int64_t>(random()) % modulus;
        std::vector<std::int64_t> sizes;
        for (std::size_t i = 0; i < n; ++i) {
            const auto a =
                static_cast<std::int64_t>(kind == 0 || manyStrays ? i + 1 : 1 + random() % 12);
            sizes.push_back(kind == 3 ? modulus + residue : modulus * a + residue);
        }
        if (kind == 2) {
            for (std::size_t strays = 1 + random() % 3; strays > 0; --strays) {
                sizes.push_back(1 + static_cast<std::int64_t>(random() % 100));
            }
        }
        if (manyStrays) {
            for (std::size_t strays = strayCount; strays > 0; --strays) {
                sizes.push_back(1 + static_cast<std::int64_t>(random() % 1000));
            }
        }
        std::sort(sizes.rbegin(), sizes.rend());
        std::int64_t sum = 0;
        for (const std::int64_t size : sizes) {
            sum += size;
        }
        // With many strays, every item fits, so that the strays are told from the others (at least
        // three of the largest usable items must be regular).
        const std::int64_t least = manyStrays ? sizes.front() : 1;
        const std::int64_t volume =
            least +
            static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(sum - least + 1));
        const TTruthTable truth(sizes, volume);
        for (const std::size_t maxTabulated : {std::size_t{1}, std::size_t{200}}) {
            TSubsetBounds bounds(sizes, volume, TTableLimits{maxTabulated});
            while (maxTabulated > 1 && bounds.GrowTail()) {
            }
            for (std::size_t from = 0; from <= sizes.size(); ++from) {
                // Every small amount, then a sample of the rest: the lists' totals run to
                // thousands, and the bound is asked five times for each amount.
                std::vector<std::int64_t> amounts;
                for (std::int64_t remaining = 0; remaining <= std::min<std::int64_t>(volume, 64);
                     ++remaining) {
                    amounts.push_back(remaining);
                }
                for (int k = 0; k < 160 && volume > 64; ++k) {
                    amounts.push_back(65 + static_cast<std::int64_t>(
                                               random() % static_cast<std::uint64_t>(volume - 64)));
                }
                for (const std::int64_t remaining : amounts) {
                    const std::int64_t exact =
                        remaining - truth.Largest[from][static_cast<std::size_t>(remaining)];
                    const std::int64_t bound = bounds.LeastRemainder(from, remaining);
                    ASSERT_LE(bound, exact) << DescribeInstance(sizes, volume) << "; from " << from
                                            << ", remaining " << remaining;
                    ASSERT_GE(bound, 0);
                    if ((kind == 0 || manyStrays) && maxTabulated == 1) {
                        ASSERT_EQ(bound, exact) << DescribeInstance(sizes, volume) << "; from "
                                                << from << ", remaining " << remaining;
                    }
                    for (const std::int64_t target : {bound, bound + 1, exact, exact + 1}) {
                        ASSERT_EQ(bounds.MayLeaveLess(from, remaining, target), bound < target)
                            << DescribeInstance(sizes, volume) << "; from " << from
                            << ", remaining " << remaining << ", target " << target;
                    }
                }
            }
        }
    }
}

// Runs of equal sizes share one table, and the tables never hold more sums than their cap.
TEST(SubsetBounds, RunsShareATableAndTheCapHolds) {
    const std::vector<std::int64_t> sizes = {9, 5, 5, 5, 2, 0};
    TSubsetBounds bounds(sizes, 100, TTableLimits{24});
    EXPECT_EQ(bounds.TailStart(), 5u);  // before the empty item: the total 0
    ASSERT_TRUE(bounds.GrowTail());     // {2}: 0 2
    EXPECT_EQ(bounds.TailStart(), 4u);
    EXPECT_EQ(bounds.TabulationWork(), 2u);
    ASSERT_TRUE(bounds.GrowTail());  // {5, 2}: 0 2 5 7
    ASSERT_TRUE(bounds.GrowTail());  // {5, 5, 2} replaces it: 0 2 5 7 10 12
    EXPECT_EQ(bounds.TabulationWork(), 2u + 4u + 6u);
    ASSERT_TRUE(bounds.GrowTail());  // {5, 5, 5, 2}: 0 2 5 7 10 12 15 17
    EXPECT_EQ(bounds.TabulationWork(), 2u + 4u + 6u + 8u);
    // With 9 the new table could hold 16 sums beside the 11 held: over the cap, nothing changes.
    // (The run's last table was built while the 9 before it were held: 9 + 12 is within 24.)
    EXPECT_FALSE(bounds.GrowTail());
    EXPECT_EQ(bounds.TailStart(), 1u);
    EXPECT_EQ(bounds.TabulationWork(), 2u + 4u + 6u + 8u);
    EXPECT_EQ(bounds.LeastRemainder(1, 16), 1);  // exact: 15 is the best under 16
    EXPECT_EQ(bounds.LeastRemainder(1, 4), 2);   // exact: 2 is the best under 4
    // Inside the run of fives the run's table bounds: it allows one five too many.
    EXPECT_EQ(bounds.LeastRemainder(2, 15), 0);

    // An item larger than the volume is never tabulated.
    const std::vector<std::int64_t> oversized = {50, 3};
    TSubsetBounds small(oversized, 10, TTableLimits{100});
    EXPECT_TRUE(small.GrowTail());
    EXPECT_FALSE(small.GrowTail());
    EXPECT_EQ(small.TailStart(), 1u);
}

// Lists whose tail's tables of every position stop early, so that the split and the heads take
// over, built as far as their limits allow: at every position and for amounts up to the volume
// the bound is never above the truth, and it is the truth wherever the first item that fits lies
// among the heads or starts the split; asked with a target, it tells rightly whether less can be
// left. Once the heads reach the first usable item, the bound for the whole list is its least
// remainder. Where the items before the tail share a large modulus, or the sizes lie close to
// multiples of a step, no heads are built: the cheaper bounds see enough there.
TEST(SubsetBounds, HeadsMeetTheSplitInTheMiddleExactly) {
    std::mt19937_64 random(20261223);
    constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();
    const int instances = VantorelTest::kSanitized ? 80 : 400;
    int headsSeen = 0;
    int wholeListSeen = 0;
    for (int instance = 0; instance < instances; ++instance) {
        const int kind = instance % 4;  // random, with zeros and oversized, large modulus, step
        const std::size_t n = 4 + random() % 11;
        std::vector<std::int64_t> sizes;
        for (std::size_t i = 0; i < n; ++i) {
            const auto r = static_cast<std::int64_t>(random() % 4096);
            sizes.push_back(kind == 2   ? 1000 * (1 + r % 50) + 7
                            : kind == 3 ? 1024 * (1 + r % 40) - r % 5
                                        : 1 + r);
        }
        if (kind == 1) {
            sizes.insert(sizes.end(), {0, 0, 100000, 5000});
        }
        std::sort(sizes.rbegin(), sizes.rend());
        std::int64_t sum = 0;
        for (const std::int64_t size : sizes) {
            sum += size;
        }
        const std::int64_t volume =
            1 + static_cast<std::int64_t>(
                    random() % static_cast<std::uint64_t>(std::min<std::int64_t>(sum, 60000)));
        TTableLimits limits;
        limits.TailSums = 1 + random() % 16;
        limits.SplitSums = 8 + random() % 300;
        limits.HeadSums = 2 + random() % 100;
        limits.HeadsAfter = 0;
        TSubsetBounds bounds(sizes, volume, limits);
        while (bounds.Grow(kAll, kAll)) {
        }
        const auto firstUsable = static_cast<std::size_t>(
            std::partition_point(sizes.begin(), sizes.end(),
                                 [volume](std::int64_t size) { return size > volume; }) -
            sizes.begin());
        const std::size_t tail = bounds.TailStart();
        const std::size_t heads = bounds.HeadStart();
        if (kind >= 2 && tail > firstUsable) {
            EXPECT_EQ(heads, tail) << DescribeInstance(sizes, volume);
        }
        headsSeen += heads < tail ? 1 : 0;
        const VantorelTest::TSuffixTotals truth(sizes);
        for (std::size_t from = 0; from <= sizes.size(); ++from) {
            for (int sample = 0; sample < 30; ++sample) {
                const std::int64_t remaining =
                    sample < 10 ? volume - sample
                                : static_cast<std::int64_t>(random() %
                                                            static_cast<std::uint64_t>(volume + 1));
                if (remaining < 0) {
                    continue;
                }
                const std::int64_t exact = truth.LeastRemainder(from, remaining);
                const std::int64_t bound = bounds.LeastRemainder(from, remaining);
                ASSERT_LE(bound, exact)
                    << DescribeInstance(sizes, volume) << "; from " << from << ", remaining "
                    << remaining << ", heads " << heads << ", tail " << tail;
                ASSERT_GE(bound, 0);
                const std::size_t q = bounds.FirstFitting(from, remaining);
                if (q >= heads && q <= tail && q < sizes.size() && sizes[q] > 0) {
                    ASSERT_EQ(bound, exact)
                        << DescribeInstance(sizes, volume) << "; from " << from << ", remaining "
                        << remaining << ", heads " << heads << ", tail " << tail;
                }
                for (const std::int64_t target : {bound, bound + 1, exact, exact + 1}) {
                    ASSERT_EQ(bounds.MayLeaveLess(from, remaining, target), bound < target)
                        << DescribeInstance(sizes, volume) << "; from " << from << ", remaining "
                        << remaining << ", target " << target;
                }
            }
        }
        if (heads <= firstUsable) {
            ++wholeListSeen;
            EXPECT_EQ(bounds.LeastRemainder(0, volume), truth.LeastRemainder(0, volume))
                << DescribeInstance(sizes, volume);
        }
    }
    // The cases that matter came up often enough to count.
    EXPECT_GE(headsSeen, instances / 10);
    EXPECT_GE(wholeListSeen, instances / 20);
}

// The whole list's least remainder once tabulated, and the cheap bounds where sums leave the
// 64-bit range.
TEST(SubsetBounds, FloorsAndExtremeSizes) {
    struct TCase {
        std::vector<std::int64_t> Sizes;
        std::int64_t Volume;
        std::int64_t LeastRemainder;
    };
    for (const TCase& c : {
             TCase{{6, 4, 0}, 11, 1},   // even sizes, odd volume
             TCase{{30, 9, 6}, 20, 5},  // 30 never fits
             TCase{{30, 0}, 20, 20},    // nothing positive fits
             TCase{{}, 5, 5},           // no items
             TCase{{7, 7, 7}, 7, 0},    // an exact fit is possible
         }) {
        TSubsetBounds bounds(c.Sizes, c.Volume, TTableLimits{100});
        while (bounds.GrowTail()) {
        }
        EXPECT_EQ(bounds.LeastRemainder(0, c.Volume), c.LeastRemainder)
            << DescribeInstance(c.Sizes, c.Volume);
    }

    // Totals beyond 2^63 - 1: the bound must still never exceed the truth.
    const std::vector<std::int64_t> huge = {kMax - 1, kMax / 2 + 1, kMax / 2, kMax / 4, 3};
    const TSubsetBounds bounds(huge, kMax, TTableLimits{100});
    for (const std::int64_t remaining :
         {kMax, kMax - 1, kMax / 2 + 3, kMax / 4 + 2, std::int64_t{3}}) {
        for (std::size_t from = 0; from <= huge.size(); ++from) {
            EXPECT_LE(bounds.LeastRemainder(from, remaining),
                      TrueLeastRemainder(huge, from, remaining))
                << "from " << from << ", remaining " << remaining;
        }
    }
    EXPECT_EQ(bounds.FirstFitting(0, kMax / 2), 2u);
    EXPECT_EQ(bounds.FirstFitting(0, 2), huge.size());
    EXPECT_EQ(bounds.FirstFitting(4, 3), 4u);
}

}  // namespace
