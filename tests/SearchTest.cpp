// The searches: which combinations they report, in what order, where they stop, that the program's
// search reports exactly what the plain enumeration does, and that depth and size extremes break
// neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <random>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "PlainSearch.h"
#include "Support/TestSupport.h"
#include "search/Item.h"
#include "search/Search.h"

namespace {

using VantorelTest::DescribeInstance;
using VantorelTest::kSanitized;
using VantorelTest::NamesInOrder;

using Vantorel::SearchSubsets;
using Vantorel::TItem;
using Vantorel::TSearchStats;
using Vantorel::TSearchTuning;
using Vantorel::TSelection;
using Vantorel::TSolutionReport;
using VantorelReference::SearchSubsetsPlain;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

struct TReport {
    std::int64_t Remainder;
    TSelection Selection;
    bool operator==(const TReport&) const = default;
};

struct TOutcome {
    std::vector<TReport> Reports;
    std::uint64_t Visited = 0;
    bool Finished = true;
    bool operator==(const TOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& s, const TOutcome& outcome) {
    s << "visited " << outcome.Visited << (outcome.Finished ? "" : ", unfinished") << ";";
    for (const TReport& report : outcome.Reports) {
        s << " [" << report.Remainder << ":";
        for (const std::size_t position : report.Selection) {
            s << " " << position;
        }
        s << "]";
    }
    return s;
}

TOutcome Record(const std::function<TSearchStats(const TSolutionReport&)>& search) {
    TOutcome outcome;
    const TSearchStats stats = search([&](std::int64_t remainder, const TSelection& selection) {
        outcome.Reports.push_back({remainder, selection});
    });
    outcome.Visited = stats.Visited;
    outcome.Finished = stats.Finished;
    return outcome;
}

TOutcome SearchPlain(const std::vector<std::int64_t>& sizes, std::int64_t volume,
                     std::uint64_t visitLimit = Vantorel::kNoVisitLimit) {
    return Record([&](const TSolutionReport& report) {
        return SearchSubsetsPlain(sizes, volume, report, visitLimit);
    });
}

TOutcome SearchFast(const std::vector<std::int64_t>& sizes, std::int64_t volume,
                    const TSearchTuning& tuning = {},
                    std::uint64_t visitLimit = Vantorel::kNoVisitLimit) {
    return Record([&](const TSolutionReport& report) {
        return SearchSubsets(sizes, volume, report, visitLimit, tuning);
    });
}

// Settings of the program's search that bring each of its parts into play on small inputs: the
// plain start, bounds without tables, tables that grow with the work or are built at once, tables
// cut short by their cap, bounds brought in part-way through the walk, and a short tail with a
// split and heads beyond it, built at once or as the work allows.
struct TNamedTuning {
    const char* Name;
    TSearchTuning Tuning;
};
constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t kStepCells = std::size_t{1} << 22;
const TNamedTuning kTunings[] = {
    {"as the program runs", {}},
    {"bounds from the start, tables growing with the work", {0, 0, 8, std::size_t{1} << 24}},
    {"bounds without tables", {0, 0, 0, std::size_t{1} << 24}},
    {"tables built at once", {0, 0, kAll, std::size_t{1} << 24}},
    {"tables capped at a few sums", {0, 0, kAll, 9, 0, 0, 0}},
    {"bounds after a few plain steps", {7, 0, 2, std::size_t{1} << 24}},
    {"bounds after a plain step per item", {0, 1, 1, std::size_t{1} << 24}},
    {"a short tail, the split and heads at once", {0, 0, kAll, 4, 300, kStepCells, 40, 0}},
    {"a short tail, the split and heads with the work", {0, 0, 4, 16, 1 << 12, kStepCells, 256, 8}},
};

// The program's search against the plain enumeration on one instance: the same reports in the same
// order, finished, and never more combinations visited.
testing::AssertionResult SameAsPlain(const std::vector<std::int64_t>& sizes, std::int64_t volume,
                                     const TNamedTuning& tuning) {
    const TOutcome expected = SearchPlain(sizes, volume);
    const TOutcome actual = SearchFast(sizes, volume, tuning.Tuning);
    if (actual.Reports != expected.Reports || !actual.Finished ||
        actual.Visited > expected.Visited) {
        std::ostringstream what;
        what << DescribeInstance(sizes, volume) << "; " << tuning.Name << "\nfast:  " << actual
             << "\nplain: " << expected;
        return testing::AssertionFailure() << what.str();
    }
    return testing::AssertionSuccess();
}

// What the search must report, found another way. Each subset of positions gets a number whose
// base-13 digits, most significant first, are its positions plus one, padded with zeros to twelve
// digits; sorting by that number puts the subsets in lexicographic order, a prefix before its
// extensions. The subsets that fit are then walked in that order, keeping the best.
TOutcome Oracle(const std::vector<std::int64_t>& sizes, std::int64_t volume) {
    const std::size_t n = sizes.size();
    if (n > 12) {
        throw std::invalid_argument("the oracle handles at most 12 items");
    }
    std::vector<std::pair<std::uint64_t, std::uint32_t>> subsets;  // order number, bit mask
    for (std::uint32_t mask = 1; mask < (1u << n); ++mask) {
        std::uint64_t number = 0;
        int digits = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if ((mask & (1u << i)) != 0) {
                number = number * 13 + i + 1;
                ++digits;
            }
        }
        for (; digits < 12; ++digits) {
            number *= 13;
        }
        subsets.emplace_back(number, mask);
    }
    std::sort(subsets.begin(), subsets.end());
    TOutcome outcome;
    std::int64_t best = volume;
    for (const auto& [number, mask] : subsets) {
        std::int64_t total = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if ((mask & (1u << i)) != 0) {
                total += sizes[i];
            }
        }
        if (total > volume) {
            continue;
        }
        ++outcome.Visited;
        if (volume - total < best) {
            best = volume - total;
            TSelection subset;
            for (std::size_t i = 0; i < n; ++i) {
                if ((mask & (1u << i)) != 0) {
                    subset.push_back(i);
                }
            }
            outcome.Reports.push_back({best, subset});
            if (best == 0) {
                break;
            }
        }
    }
    return outcome;
}

struct TSearchCase {
    const char* Name;
    std::int64_t Volume;
    std::vector<std::int64_t> Sizes;  // already largest first, as the program hands them over
    TOutcome Expected;
};

void PrintTo(const TSearchCase& c, std::ostream* s) {
    *s << DescribeInstance(c.Sizes, c.Volume);
}

class SearchSubsetsTest : public testing::TestWithParam<TSearchCase> {};

TEST_P(SearchSubsetsTest, ReportsEachImprovementInVisitingOrder) {
    const TSearchCase& c = GetParam();
    EXPECT_EQ(SearchPlain(c.Sizes, c.Volume), c.Expected);
    for (const TNamedTuning& tuning : kTunings) {
        const TOutcome fast = SearchFast(c.Sizes, c.Volume, tuning.Tuning);
        EXPECT_EQ(fast.Reports, c.Expected.Reports) << tuning.Name;
        EXPECT_TRUE(fast.Finished) << tuning.Name;
        EXPECT_LE(fast.Visited, c.Expected.Visited) << tuning.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SearchSubsetsTest,
    testing::Values(
        // Greedy 520 + 470 first; only backtracking finds 500 + 495. 8 combinations fit.
        TSearchCase{"BacktrackingBeatsGreedy",
                    1000,
                    {520, 500, 495, 470},
                    {{{480, {0}}, {10, {0, 3}}, {5, {1, 2}}}, 8}},
        // Everything fits without an exact fit: one report per item on the first descent, then all
        // 2^3 - 1 combinations visited without another report.
        TSearchCase{"AllFitTogether",
                    1000,
                    {300, 200, 100},
                    {{{700, {0}}, {500, {0, 1}}, {400, {0, 1, 2}}}, 7}},
        // The exact fit stops the search: the second 300 is never looked at.
        TSearchCase{"ExactFitStops", 1000, {700, 300, 300}, {{{300, {0}}, {0, {0, 1}}}, 2}},
        // Of two items as large as the volume only the first is shown, and nothing after it.
        TSearchCase{"AnItemAsLargeAsTheVolume", 1000, {1000, 1000, 10}, {{{0, {0}}}, 1}},
        // Oversized items stay in the list but are never taken.
        TSearchCase{"OversizedAreSkipped", 1000, {5000, 1001, 600, 600}, {{{400, {2}}}, 2}},
        TSearchCase{"AllOversized", 10, {30, 20, 11}, {{}, 0}},
        TSearchCase{"NoItems", 10, {}, {{}, 0}},
        // Items of size 0 always fit, so they multiply the combinations, but never improve one.
        TSearchCase{"OnlyZerosFit", 10, {11, 0, 0, 0}, {{}, 7}},
        TSearchCase{"ZerosAreNeverShown", 10, {4, 0, 0}, {{{6, {0}}}, 7}},
        // A later combination that only equals the best is not shown.
        TSearchCase{"EqualIsNotBetter", 10, {6, 3, 3}, {{{4, {0}}, {1, {0, 1}}}, 6}},
        TSearchCase{
            "EqualIsNotBetterBeforeAnExactFit", 10, {6, 4, 4, 3, 3}, {{{4, {0}}, {0, {0, 1}}}, 2}},
        TSearchCase{"TiesGoToTheFirstVisited",
                    9,
                    {5, 5, 3, 1},
                    {{{4, {0}}, {1, {0, 2}}, {0, {0, 2, 3}}}, 3}},
        // Sizes at the top of the 64-bit range: nothing may overflow on the way.
        TSearchCase{"LargestSizes", kMax, {kMax, kMax - 1, 1}, {{{0, {0}}}, 1}},
        TSearchCase{"LargestSizesWithoutAnExactFit",
                    kMax - 1,
                    {kMax, kMax - 2, kMax - 2, 0},
                    {{{1, {1}}}, 5}}),
    [](const testing::TestParamInfo<TSearchCase>& info) { return std::string(info.param.Name); });

// Thousands of small instances against the oracle: duplicates, zeros, oversized items, exact fits
// and volumes that take everything or nothing.
TEST(SearchSubsets, BothSearchesMatchTheOracleOnGeneratedInstances) {
    std::mt19937_64 random(20261211);
    for (int instance = 0; instance < 4000; ++instance) {
        const std::size_t n = random() % 13;
        const std::int64_t range = (instance % 3 == 0) ? 4 : (instance % 3 == 1) ? 30 : 1000000;
        std::vector<std::int64_t> sizes(n);
        std::int64_t sum = 0;
        for (std::int64_t& size : sizes) {
            size = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(range + 1));
            sum += size;
        }
        std::sort(sizes.rbegin(), sizes.rend());
        const std::int64_t volume =
            1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(sum + 3));
        const TOutcome expected = Oracle(sizes, volume);
        ASSERT_EQ(SearchPlain(sizes, volume), expected) << DescribeInstance(sizes, volume);
        const TNamedTuning& tuning = kTunings[instance % std::size(kTunings)];
        ASSERT_EQ(SearchFast(sizes, volume, tuning.Tuning).Reports, expected.Reports)
            << DescribeInstance(sizes, volume) << "; " << tuning.Name;
    }
}

// Eight thousand generated instances, each searched both ways: the program's search must
// report exactly what the plain enumeration reports, in the same order, and end after the same
// last report. Families: duplicates, zero sizes, oversized items, planted exact fits, everything
// fitting, nothing fitting, a common divisor without an exact fit, few distinct sizes, sizes near
// the top of the 64-bit range, and one to 24 items.
TEST(SearchSubsets, ReportsExactlyWhatThePlainEnumerationReports) {
    // Under the sanitizers a quarter of the instances (the same first ones, every family and the
    // large rounds among them) keeps the test far inside its time limit on a loaded machine.
    constexpr int kInstances = kSanitized ? 2000 : 8000;
    std::mt19937_64 random(20261212);
    const auto below = [&random](std::uint64_t bound) {
        return static_cast<std::int64_t>(random() % bound);
    };
    for (int instance = 0; instance < kInstances; ++instance) {
        const int family = instance % 10;
        // The plain enumeration may visit 2^n combinations: one round of the ten families in 60
        // has 17 to 24 items (at most 20 where everything fits, as all 2^n then fit).
        const bool large = (instance / 10) % 60 == 0;
        const std::size_t n = static_cast<std::size_t>(
            large ? (family == 3 ? 17 + below(4) : 17 + below(8)) : 1 + below(16));
        std::vector<std::int64_t> sizes(n);
        std::int64_t volume = 0;
        std::int64_t divisor = 1;
        switch (family) {
            case 0:  // many duplicates and zeros
            case 1:  // a wider range
            case 2:  // sizes like files
                for (std::int64_t& size : sizes) {
                    size = below(family == 0 ? 5 : family == 1 ? 40 : 1000000000);
                }
                break;
            case 3:  // everything fits
            case 4:  // nothing fits but zeros
            case 5:  // an exact fit planted among the rest
            case 6:  // a common divisor, and a volume no combination can fill
            case 7:  // few distinct sizes
                divisor = family == 6 ? 2 + below(6) : 1;
                for (std::int64_t& size : sizes) {
                    size = divisor * (family == 7 ? 1000 + 77 * below(3) : 1 + below(1000000));
                }
                break;
            case 8:  // sizes near the top of the 64-bit range: their sums overflow
                for (std::int64_t& size : sizes) {
                    size = std::numeric_limits<std::int64_t>::max() / 4 + below(1000);
                }
                break;
            default:  // the hard kind: sizes close together, each needed to fill the volume
                for (std::size_t i = 0; i < n; ++i) {
                    sizes[i] = static_cast<std::int64_t>(n * (n + 1) + i + 1);
                }
                break;
        }
        std::sort(sizes.rbegin(), sizes.rend());
        std::int64_t sum = 0;
        for (const std::int64_t size : sizes) {
            sum = (sum > std::numeric_limits<std::int64_t>::max() - size)
                      ? std::numeric_limits<std::int64_t>::max()
                      : sum + size;
        }
        if (family == 3) {
            volume = sum + below(3);
        } else if (family == 4) {
            volume = std::max<std::int64_t>(1, sizes.back() - 1);
        } else if (family == 5) {
            for (const std::int64_t size : sizes) {
                volume += below(2) * size;
            }
        } else if (family == 6) {
            volume = divisor * below(static_cast<std::uint64_t>(sum / divisor) + 2) + 1 +
                     below(static_cast<std::uint64_t>(divisor - 1));
        } else {
            volume = sum / 2;
        }
        volume = std::max<std::int64_t>(volume, 1);
        if (below(4) == 0) {
            sizes.insert(sizes.end(), static_cast<std::size_t>(below(3)), 0);  // zeros come last
        }

        ASSERT_TRUE(
            SameAsPlain(sizes, volume,
                        kTunings[static_cast<std::size_t>(instance / 10) % std::size(kTunings)]));
    }
}

// Sizes with a structure that only the bound over counts of items sees, each searched both ways:
// CD track rips (44 + 2352 k bytes), arithmetic progressions, sizes p * a + 1 for a large prime p,
// each also with a few stray sizes among them, and volumes from a few items' worth to more than
// all of them.
TEST(SearchSubsets, ReportsWhatThePlainEnumerationReportsOnStructuredSizes) {
    constexpr int kInstances = kSanitized ? 300 : 1200;
    std::mt19937_64 random(20261216);
    const auto below = [&random](std::uint64_t bound) {
        return static_cast<std::int64_t>(random() % bound);
    };
    for (int instance = 0; instance < kInstances; ++instance) {
        const int family = instance % 3;
        // Up to 22 items, of which the plain enumeration may visit every combination.
        const std::size_t n =
            static_cast<std::size_t>(4 + below((instance / 3) % 10 == 0 ? 19 : 13));
        std::vector<std::int64_t> sizes;
        const std::int64_t step = family == 0   ? 2352
                                  : family == 1 ? 1 + below(5000000)
                                                : 1000000007;
        const std::int64_t base = family == 0 ? 44 : family == 1 ? below(20000000) : 1;
        const std::int64_t first = 1 + below(1000);
        for (std::size_t i = 0; i < n; ++i) {
            const std::int64_t factor = family == 0   ? 9000 + below(27000)
                                        : family == 1 ? first + static_cast<std::int64_t>(i)
                                                      : 1000 + below(1001);
            sizes.push_back(step * factor + base);
        }
        if (below(3) == 0) {
            for (std::int64_t strays = 1 + below(3); strays > 0; --strays) {
                sizes.push_back(1 + below(static_cast<std::uint64_t>(sizes.front())));
            }
        }
        std::sort(sizes.rbegin(), sizes.rend());
        std::int64_t sum = 0;
        for (const std::int64_t size : sizes) {
            sum += size;
        }
        const std::int64_t volume = 1 + below(static_cast<std::uint64_t>(sum + sum / 8));

        ASSERT_TRUE(SameAsPlain(
            sizes, volume, kTunings[static_cast<std::size_t>(instance / 3) % std::size(kTunings)]));
    }
}

// Sizes of the kinds the exact bounds are for, each searched both ways: nearly as many bits wide as
// there are items, close below multiples of a step (as films an encoder fitted to a size), CD
// track rips among up to ten other files; volumes from a few items' worth to more than all.
TEST(SearchSubsets, ReportsWhatThePlainEnumerationReportsOnWideRoundedAndAlbumSizes) {
    constexpr int kInstances = kSanitized ? 240 : 1200;
    std::mt19937_64 random(20261224);
    const auto below = [&random](std::uint64_t bound) {
        return static_cast<std::int64_t>(random() % bound);
    };
    for (int instance = 0; instance < kInstances; ++instance) {
        const int family = instance % 3;
        const bool large = (instance / 3) % 10 == 0;  // up to 22 items; most have fewer
        std::size_t n = static_cast<std::size_t>(4 + below(large ? 19 : 13));
        std::vector<std::int64_t> sizes;
        if (family == 0) {
            const auto bits = static_cast<std::uint64_t>(std::max<std::size_t>(n, 8) - 6);
            for (std::size_t i = 0; i < n; ++i) {
                sizes.push_back(1 + below(std::uint64_t{1} << bits));
            }
        } else if (family == 1) {
            const std::int64_t step = below(2) == 0 ? 1024 : std::int64_t{1} << 20;
            const std::int64_t noise = 1 + below(static_cast<std::uint64_t>(step / 64));
            for (std::size_t i = 0; i < n; ++i) {
                sizes.push_back(step * (3 + below(40)) - below(static_cast<std::uint64_t>(noise)));
            }
        } else {
            const std::size_t others = std::min<std::size_t>(1 + below(10), n - 3);
            for (std::size_t i = 0; i + others < n; ++i) {
                sizes.push_back(44 + 2352 * (9000 + below(27000)));
            }
            for (std::size_t i = 0; i < others; ++i) {
                sizes.push_back(100 + below(2000000));
            }
        }
        std::sort(sizes.rbegin(), sizes.rend());
        std::int64_t sum = 0;
        for (const std::int64_t size : sizes) {
            sum += size;
        }
        // Rounded films often go onto a volume of whole steps.
        std::int64_t volume = 1 + below(static_cast<std::uint64_t>(sum + sum / 8));
        if (family == 1 && below(2) == 0) {
            volume = std::max<std::int64_t>(1, volume - volume % (sizes.back() / 3 + 1));
        }

        ASSERT_TRUE(SameAsPlain(
            sizes, volume, kTunings[static_cast<std::size_t>(instance / 3) % std::size(kTunings)]));
    }
}

// The least remainder of any combination, by meeting in the middle: all totals of each half of the
// items, and for each total of the first half the largest fitting total of the second.
std::int64_t LeastRemainderByHalves(const std::vector<std::int64_t>& sizes, std::int64_t volume) {
    const auto totals = [](std::span<const std::int64_t> part) {
        std::vector<std::int64_t> sums{0};
        for (const std::int64_t size : part) {
            const std::size_t count = sums.size();
            for (std::size_t i = 0; i < count; ++i) {
                sums.push_back(sums[i] + size);
            }
        }
        return sums;
    };
    const std::span<const std::int64_t> all(sizes);
    const std::vector<std::int64_t> first = totals(all.first(sizes.size() / 2));
    std::vector<std::int64_t> second = totals(all.subspan(sizes.size() / 2));
    std::sort(second.begin(), second.end());
    std::int64_t least = volume;
    for (const std::int64_t a : first) {
        if (a <= volume) {
            const auto b = std::upper_bound(second.begin(), second.end(), volume - a) - 1;
            least = std::min(least, volume - a - *b);
        }
    }
    return least;
}

// Instances whose plain enumeration would outlast anyone's patience, with optima known in closed
// form: the program's search proves them within a bounded number of visits.
TEST(SearchSubsets, ProvesHardOptimaWithinFewVisits) {
    struct TCase {
        const char* Name;
        std::vector<std::int64_t> Sizes;
        std::int64_t Volume;
        std::int64_t Optimum;  // the least remainder possible
    };
    std::vector<TCase> cases;
    {
        // Sizes n(n+1)+j: half the items, less one, fit; the best of them are the largest.
        const std::int64_t n = 60;
        TCase c{"CloseSizes", {}, (n - 1) / 2 * n * (n + 1) + n * (n - 1) / 2, 0};
        for (std::int64_t j = n; j >= 1; --j) {
            c.Sizes.push_back(n * (n + 1) + j);
        }
        const std::int64_t fit = (n - 1) / 2;
        std::int64_t total = 0;
        for (std::int64_t j = 0; j < fit; ++j) {
            total += c.Sizes[static_cast<std::size_t>(j)];
        }
        c.Optimum = c.Volume - total;
        cases.push_back(c);
    }
    {
        // Sizes 2^(k+n+1) + 2^(k+j) + 1 against half their sum: exactly n/2 items fit, and the
        // best leaves 2^k (2^(n/2) - 1).
        const int n = 40;
        const int k = 5;
        TCase c{"PowersOfTwo", {}, 0, (std::int64_t{1} << k) * ((std::int64_t{1} << (n / 2)) - 1)};
        std::int64_t sum = 0;
        for (int j = n; j >= 1; --j) {
            c.Sizes.push_back((std::int64_t{1} << (k + n + 1)) + (std::int64_t{1} << (k + j)) + 1);
            sum += c.Sizes.back();
        }
        c.Volume = sum / 2;
        cases.push_back(c);
    }
    {
        // Even sizes against an odd volume between what three and four items can make: no
        // combination comes within one byte of the volume, so only the bounds can end the search.
        TCase c{"EvenSizesOddVolume", {}, 7000001, 7000001 - 2 * (3000000 + 59 + 58 + 57)};
        for (int i = 59; i >= 0; --i) {
            c.Sizes.push_back(2 * (1000000 + i));
        }
        cases.push_back(c);
    }
    {
        // Random even sizes of up to 10^12 against an odd volume of half their sum: the optimum
        // comes from meeting in the middle, an independent way to find it.
        std::mt19937_64 random(20261213);
        for (const std::size_t n : {30, 36}) {
            TCase c{"RandomEvenSizesOddVolume", {}, 0, 0};
            std::int64_t sum = 0;
            for (std::size_t i = 0; i < n; ++i) {
                c.Sizes.push_back(2 * static_cast<std::int64_t>(1 + random() % 500000000000));
                sum += c.Sizes.back();
            }
            std::sort(c.Sizes.rbegin(), c.Sizes.rend());
            c.Volume = sum / 2 | 1;
            c.Optimum = LeastRemainderByHalves(c.Sizes, c.Volume);
            cases.push_back(c);
        }
    }
    for (const TCase& c : cases) {
        const TOutcome outcome = SearchFast(c.Sizes, c.Volume, {}, 2000000);
        ASSERT_TRUE(outcome.Finished) << c.Name;
        ASSERT_FALSE(outcome.Reports.empty()) << c.Name;
        EXPECT_EQ(outcome.Reports.back().Remainder, c.Optimum) << c.Name;
    }
}

// Instances of the kinds the exact bounds are for, each proved within 30,000 visits (the search
// before them needed from 90,000 to 200,000): 40 films a little below whole MiB onto a BD-R, 30 CD
// tracks among eight other files of an album's folder onto half a CD, 40 sizes of 34 bits against
// half their sum. Their optima come from meeting in the middle.
TEST(SearchSubsets, ProvesWideRoundedAndAlbumOptimaWithinFewVisits) {
    std::mt19937_64 random(20261225);
    for (const char* name :
         {"films a little below whole MiB", "CD tracks among other files", "sizes of 34 bits"}) {
        std::vector<std::int64_t> sizes;
        std::int64_t volume = 0;
        const std::string kind = name;
        if (kind == "films a little below whole MiB") {
            for (int i = 0; i < 40; ++i) {
                sizes.push_back((700 + static_cast<std::int64_t>(random() % 3800)) * 1048576 -
                                static_cast<std::int64_t>(random() % 4096));
            }
            volume = 25025314816;
        } else if (kind == "CD tracks among other files") {
            for (int i = 0; i < 30; ++i) {
                sizes.push_back(44 + 2352 * (9000 + static_cast<std::int64_t>(random() % 27000)));
            }
            for (const std::int64_t other :
                 {3000, 12000, 900, 4000, 700, 200000, 300000, 5000000}) {
                sizes.push_back(other + static_cast<std::int64_t>(random() % 1000));
            }
            volume = 734003200 / 2;
        } else {
            std::int64_t sum = 0;
            for (int i = 0; i < 40; ++i) {
                sizes.push_back(1 + static_cast<std::int64_t>(random() % (std::int64_t{1} << 34)));
                sum += sizes.back();
            }
            volume = sum / 2;
        }
        std::sort(sizes.rbegin(), sizes.rend());
        const TOutcome outcome = SearchFast(sizes, volume, {}, 30000);
        ASSERT_TRUE(outcome.Finished) << name;
        ASSERT_FALSE(outcome.Reports.empty()) << name;
        EXPECT_EQ(outcome.Reports.back().Remainder, LeastRemainderByHalves(sizes, volume)) << name;
    }
}

// A million items that all go into one combination: the search is a million deep and must neither
// run out of stack nor slow down with depth. With one byte to spare, the program's search must
// also prove that nothing beats taking everything without visiting more than that path.
TEST(SearchSubsets, AMillionItemsDeep) {
    const std::size_t n = 1000000;
    const std::vector<std::int64_t> sizes(n, 1);
    // Copying a million selections would take far longer than the searches: keep only counts.
    struct TSummary {
        std::size_t Reports = 0;
        std::int64_t LastRemainder = -1;
        std::size_t LastLength = 0;
        TSearchStats Stats;
    };
    const auto summarize = [](const auto& search) {
        TSummary summary;
        summary.Stats = search([&summary](std::int64_t remainder, const TSelection& selection) {
            ++summary.Reports;
            summary.LastRemainder = remainder;
            summary.LastLength = selection.size();
        });
        return summary;
    };
    const auto volume = static_cast<std::int64_t>(n);
    for (const auto& [name, summary, remainder, visited] : {
             std::tuple{"plain", summarize([&](const TSolutionReport& report) {
                            return SearchSubsetsPlain(sizes, volume, report);
                        }),
                        std::int64_t{0}, n},
             std::tuple{"fast", summarize([&](const TSolutionReport& report) {
                            return SearchSubsets(sizes, volume, report);
                        }),
                        std::int64_t{0}, n},
             // One byte to spare: only the bounds can prove that nothing beats taking everything.
             std::tuple{"fast, bounds from the start",
                        summarize([&](const TSolutionReport& report) {
                            return SearchSubsets(sizes, volume + 1, report, Vantorel::kNoVisitLimit,
                                                 TSearchTuning{0, 0, 8, std::size_t{1} << 20});
                        }),
                        std::int64_t{1}, n},
         }) {
        EXPECT_EQ(summary.Reports, n) << name;
        EXPECT_EQ(summary.LastRemainder, remainder) << name;
        EXPECT_EQ(summary.LastLength, n) << name;
        EXPECT_EQ(summary.Stats.Visited, visited) << name;
        EXPECT_TRUE(summary.Stats.Finished) << name;
    }
}

// Bad input is refused before anything is reported; a failing report ends either search at once;
// the visit limit ends either search unfinished.
TEST(SearchSubsets, RefusesBadInputStopsOnAFailingReportAndAtTheLimit) {
    const std::vector<std::int64_t> negative = {5, -1};
    const std::vector<std::int64_t> unsorted = {1, 2};
    const std::vector<std::int64_t> sizes = {3, 2, 1};
    EXPECT_THROW(SearchPlain(negative, 10), std::invalid_argument);
    EXPECT_THROW(SearchFast(negative, 10), std::invalid_argument);
    EXPECT_THROW(SearchFast(unsorted, 10), std::invalid_argument);

    for (const bool fast : {false, true}) {
        int calls = 0;
        const auto failing = [&](std::int64_t, const TSelection&) {
            ++calls;
            throw std::bad_alloc();
        };
        EXPECT_THROW(
            fast ? SearchSubsets(sizes, 10, failing) : SearchSubsetsPlain(sizes, 10, failing),
            std::bad_alloc);
        EXPECT_EQ(calls, 1) << fast;
    }

    // With the bounds at work from the start: every limit below the full count stops the search
    // unfinished after exactly that many visits, having shown the first reports of the full run.
    const std::vector<std::int64_t> primes = {97, 89, 83, 79, 73, 71, 67, 61, 59, 53};
    const TSearchTuning bounded{0, 0, 2, std::size_t{1} << 20};
    const TOutcome full = SearchFast(primes, 301, bounded);
    ASSERT_TRUE(full.Finished);
    ASSERT_EQ(full.Reports, SearchPlain(primes, 301).Reports);
    ASSERT_GE(full.Visited, 3u);
    for (std::uint64_t limit = 1; limit < full.Visited; ++limit) {
        const TOutcome limited = SearchFast(primes, 301, bounded, limit);
        EXPECT_FALSE(limited.Finished) << limit;
        EXPECT_EQ(limited.Visited, limit);
        ASSERT_LE(limited.Reports.size(), full.Reports.size());
        EXPECT_TRUE(
            std::equal(limited.Reports.begin(), limited.Reports.end(), full.Reports.begin()))
            << limit;
    }
    EXPECT_EQ(SearchFast(primes, 301, bounded, full.Visited + 1), full);

    EXPECT_EQ(SearchPlain(sizes, 10, 2), (TOutcome{{{7, {0}}, {5, {0, 1}}}, 2, false}));
    EXPECT_EQ(SearchFast(sizes, 10, {}, 2), (TOutcome{{{7, {0}}, {5, {0, 1}}}, 2, false}));
    EXPECT_EQ(SearchPlain(sizes, 10, 8),
              (TOutcome{{{7, {0}}, {5, {0, 1}}, {4, {0, 1, 2}}}, 7, true}));
}

// Progress is told every 2^16 steps with what the search has visited and found so far, changes
// nothing that the search reports, and ends the search when it throws.
TEST(SearchSubsets, TellsProgressEvery65536StepsWithoutChangingTheReports) {
    // Random sizes against half their sum, walked without bounds and with bounds but no tables:
    // both take a few hundred thousand steps or more.
    std::mt19937_64 random(20261217);
    const auto instance = [&random](std::size_t n) {
        std::vector<std::int64_t> sizes;
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sizes.push_back(static_cast<std::int64_t>(1 + random() % 1000000000));
            sum += sizes.back();
        }
        std::sort(sizes.rbegin(), sizes.rend());
        return std::pair{sizes, sum / 2};
    };
    // Under the sanitizers fewer items: a few calls each still, in a quarter of the time.
    const auto [plainSizes, plainVolume] = instance(kSanitized ? 19 : 20);
    const auto [boundedSizes, boundedVolume] = instance(kSanitized ? 25 : 28);
    const struct {
        const char* Name;
        std::vector<std::int64_t> Sizes;
        std::int64_t Volume;
        TSearchTuning Tuning;
    } cases[] = {
        {"without bounds", plainSizes, plainVolume, {kAll, 0, 0, 0}},
        {"with bounds", boundedSizes, boundedVolume, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        struct TCall {
            std::uint64_t Visited;
            std::int64_t Best;
            std::size_t ReportsBefore;
        };
        std::vector<TCall> calls;
        TOutcome told;
        const TSearchStats stats = SearchSubsets(
            c.Sizes, c.Volume,
            [&](std::int64_t remainder, const TSelection& selection) {
                told.Reports.push_back({remainder, selection});
            },
            Vantorel::kNoVisitLimit, c.Tuning,
            [&](std::uint64_t visited, std::int64_t best) {
                calls.push_back({visited, best, told.Reports.size()});
            });
        told.Visited = stats.Visited;
        told.Finished = stats.Finished;
        EXPECT_EQ(told, SearchFast(c.Sizes, c.Volume, c.Tuning)) << c.Name;
        ASSERT_GE(calls.size(), 3u) << c.Name;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const TCall& call = calls[i];
            EXPECT_LE(call.Visited, told.Visited) << c.Name;
            EXPECT_GE(call.Visited, i == 0 ? 1 : calls[i - 1].Visited) << c.Name;
            // A step visits at most one combination: 2^16 steps, at most 2^16 more visits.
            EXPECT_LE(call.Visited, (i + 1) * Vantorel::kProgressSteps) << c.Name;
            EXPECT_EQ(call.Best, call.ReportsBefore == 0
                                     ? c.Volume
                                     : told.Reports[call.ReportsBefore - 1].Remainder)
                << c.Name;
        }
    }
    const std::vector<std::int64_t>& sizes = plainSizes;
    const std::int64_t volume = plainVolume;
    const TSearchTuning noTables{kAll, 0, 0, 0};

    // Thrown from the progress call, an exception leaves the search at once.
    int progressCalls = 0;
    EXPECT_THROW(SearchSubsets(
                     sizes, volume, [](std::int64_t, const TSelection&) {}, Vantorel::kNoVisitLimit,
                     noTables,
                     [&](std::uint64_t, std::int64_t) {
                         ++progressCalls;
                         throw std::runtime_error("stop");
                     }),
                 std::runtime_error);
    EXPECT_EQ(progressCalls, 1);
}

// The search keeps nothing between calls: filling several media one after another, each with
// what the ones before left, gives what the plain enumeration gives on the same lists.
TEST(SearchSubsets, SearchesOneListAfterAnotherAsFromScratch) {
    std::mt19937_64 random(20261218);
    std::vector<std::int64_t> sizes;
    for (int i = 0; i < 40; ++i) {
        sizes.push_back(44 + 2352 * static_cast<std::int64_t>(9000 + random() % 27000));
    }
    std::sort(sizes.rbegin(), sizes.rend());
    const std::int64_t volume = 734003200 / 3;
    int media = 0;
    while (!sizes.empty() && media < 12) {
        const TOutcome fast = SearchFast(sizes, volume);
        ASSERT_TRUE(fast.Finished);
        if (sizes.size() <= 22) {
            ASSERT_EQ(fast.Reports, SearchPlain(sizes, volume).Reports) << media;
        } else {
            ASSERT_EQ(fast.Reports.empty(), false);
            EXPECT_EQ(fast.Reports.back().Remainder, LeastRemainderByHalves(sizes, volume))
                << media;
        }
        if (fast.Reports.empty()) {
            break;
        }
        // The medium takes the best combination; the next one gets the rest.
        const TSelection& taken = fast.Reports.back().Selection;
        for (auto position = taken.rbegin(); position != taken.rend(); ++position) {
            sizes.erase(sizes.begin() + static_cast<std::ptrdiff_t>(*position));
        }
        ++media;
    }
    EXPECT_GE(media, 4);
}

TEST(SortLargestFirst, KeepsTheOrderOfEqualSizes) {
    std::vector<TItem> items = {{L"a", 5}, {L"b", 7}, {L"c", 5}, {L"d", 0},
                                {L"e", 7}, {L"f", 5}, {L"g", 0}, {L"h", kMax}};
    Vantorel::SortLargestFirst(items);
    EXPECT_EQ(NamesInOrder(items), L"h;b;e;a;c;f;d;g;");

    // Long enough that a sort which does not keep the order of equals shows it.
    std::vector<TItem> many;
    for (int i = 0; i < 300; ++i) {
        many.push_back({std::to_wstring(i), (i * 7) % 5});
    }
    Vantorel::SortLargestFirst(many);
    for (std::size_t i = 1; i < many.size(); ++i) {
        const TItem& a = many[i - 1];
        const TItem& b = many[i];
        ASSERT_TRUE(a.Size > b.Size || (a.Size == b.Size && std::stoi(std::wstring(a.Name)) <
                                                                std::stoi(std::wstring(b.Name))))
            << "position " << i;
    }
}

}  // namespace
