// The bound over multiples of a step.
//
// An encoder told to fit a film into 1400 MB makes a file a little below that; a collection of such
// films has sizes q * Step - e, with e small and Step a megabyte or a hundred. Their totals are
// then close below multiples of the step, and whether a combination comes within a few bytes of
// what is left depends mostly on which multiples its q can reach: a question over numbers a
// million times smaller than the sizes, which dynamic programming answers exactly. For every
// position p and every sum k of q that the items from p on can make, the table holds the least
// and the largest sum of their rests c; a combination with sum k then totals between k * Step +
// least and k * Step + largest. Given what is left, r, the totals at most r are bounded for each
// k: none when k * Step + least > r, at most min(r, k * Step + largest) otherwise. The bound is
// the least remainder over the k that may fit, taken from the largest k down, and stopped as soon
// as a smaller k cannot come closer (its totals are below k * Step plus the largest rest any
// combination has). Where the rests of the items that can fit together span less than the step,
// only one or two multiples matter, and where every rest lies on one side of the multiples (films
// a little below), the bound is the truth itself: a combination's remainder is r - k * Step plus
// its own rests, and the table's extreme is the best of them.
//
// A bit per cell tells which sums of q a position's items reach, so that the bound passes the
// others 64 at a time. The rests are stored in 32 bits, which the choice of step guarantees.
#include "StepBound.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "Base/CheckedArithmetic.h"

namespace Vantorel {

namespace {

constexpr std::int32_t kNoLeast = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kNoLargest = std::numeric_limits<std::int32_t>::min();

// The smallest step tried: below it the table would be too wide to pay for itself.
constexpr std::int64_t kLeastStep = std::int64_t{1} << 10;

// Steps that the sizes from first to end may lie close to multiples of, whatever they are (700 MiB,
// the length of a CD sector): if a ~ q_a * step and b ~ q_b * step, then b / a ~ q_b / q_a, which
// the continued fraction of b / a finds among its convergents. Each convergent's denominator k
// gives a / k as a step, refined by least squares over every size (the rests then center on 0),
// for the largest size against a few others spread over the list (close neighbours are often the
// same multiple, whose ratio tells nothing).
void AddCommonSteps(std::span<const std::int64_t> sizes, std::vector<std::int64_t>& steps) {
    constexpr int kConvergents = 48;
    constexpr std::int64_t kParts = 8;
    // The largest size against three others (the first at most three quarters of it, at most half
    // of it, and the smallest, which are hardly the same multiple) suggests the steps, and the
    // first sixteen sizes refine each: enough to find the step, while the check of each step
    // afterwards sees every size.
    constexpr std::size_t kRefining = 16;
    const std::int64_t a = sizes.front();
    const auto sample = sizes.first(std::min(sizes.size(), kRefining));
    for (const std::int64_t bound : {a / 4 * 3, a / 2, sizes.back()}) {
        const auto other = std::partition_point(
            sizes.begin(), sizes.end(), [bound](std::int64_t size) { return size > bound; });
        if (other == sizes.end() || *other == a) {
            continue;
        }
        const std::size_t i = static_cast<std::size_t>(other - sizes.begin());
        // a / b = [t0; t1, t2, ...]; the numerators of its convergents follow
        // k(n) = t(n) k(n-1) + k(n-2). A convergent close to the ratio of two multiples is followed
        // by a large term, as a ratio of sizes close to multiples is close to a ratio of small
        // numbers; among other numbers large terms are rare, so only convergents followed by a
        // term of at least kCloseTerm are tried.
        constexpr std::int64_t kCloseTerm = 4;
        std::array<std::int64_t, kConvergents + 1> terms{};
        int count = 0;
        for (std::int64_t numerator = a, denominator = sizes[i];
             count <= kConvergents && denominator != 0; ++count) {
            terms[static_cast<std::size_t>(count)] = numerator / denominator;
            const std::int64_t rest = numerator % denominator;
            numerator = denominator;
            denominator = rest;
        }
        std::int64_t before = 0;  // k(n-2)
        std::int64_t last = 1;    // k(n-1)
        for (int n = 0; n < count; ++n) {
            std::int64_t k = 0;
            if (!Kvetra::CheckedMul(terms[static_cast<std::size_t>(n)], last, &k) ||
                !Kvetra::CheckedAdd(k, before, &k) || a / k < kLeastStep) {
                break;
            }
            before = last;
            last = k;
            if (n + 1 < count && terms[static_cast<std::size_t>(n) + 1] < kCloseTerm) {
                continue;
            }
            // A ratio in lowest terms may hide a common factor of both multiples (4 and 6 steps
            // look like 2 and 3 of twice the step): its small divisors are guessed too. Each
            // guess is refined by least squares, the step that makes the sum of the squared rests
            // least (close enough in doubles: the check that follows is exact).
            for (std::int64_t part = 1; part <= kParts; ++part) {
                const double guess = static_cast<double>(a) / static_cast<double>(k * part);
                double products = 0;
                double squares = 0;
                for (const std::int64_t size : sample) {
                    const double q = std::floor(static_cast<double>(size) / guess + 0.5);
                    products += q * static_cast<double>(size);
                    squares += q * q;
                }
                const double step = squares > 0 ? std::floor(products / squares + 0.5) : 0;
                if (step >= static_cast<double>(kLeastStep) && step <= static_cast<double>(a)) {
                    steps.push_back(static_cast<std::int64_t>(step));
                }
            }
        }
    }
}

// The steps tried, largest first: powers of two from 2^10, 1, 2 and 5 times a power of ten from
// 1,000, and those the sizes themselves suggest, up to volume.
std::vector<std::int64_t> Steps(std::span<const std::int64_t> sizes, std::int64_t volume) {
    std::vector<std::int64_t> steps;
    if (!sizes.empty()) {
        AddCommonSteps(sizes, steps);
    }
    std::erase_if(steps, [volume](std::int64_t step) { return step > volume; });
    for (std::int64_t step = kLeastStep; step <= volume; step *= 2) {
        steps.push_back(step);
        if (step > volume / 2) {
            break;
        }
    }
    for (std::int64_t decade = 1000; decade <= volume; decade *= 10) {
        for (const std::int64_t times : {1, 2, 5}) {
            if (decade <= volume / times) {
                steps.push_back(decade * times);
            }
        }
        if (decade > volume / 10) {
            break;
        }
    }
    std::sort(steps.begin(), steps.end(), std::greater<>());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    return steps;
}

}  // namespace

TStepBound::TStepBound(std::span<const std::int64_t> sizes, std::size_t first, std::size_t end,
                       std::int64_t volume, std::size_t mostFitting, std::size_t maxCells)
    : Sizes(sizes), First(first), End(end) {
    if (first >= end || end - first > kMostItems || mostFitting == 0) {
        return;
    }
    const std::size_t rows = end - first + 1;
    const auto most = static_cast<std::int64_t>(std::min<std::size_t>(mostFitting, end - first));
    for (const std::int64_t step : Steps(sizes.subspan(first, end - first), volume)) {
        // The table needs a cell for every multiple up to the volume at least.
        const auto multiples = static_cast<std::uint64_t>(volume / step) + 1;
        if (Kvetra::SaturatingMul<std::uint64_t>(multiples, rows) > maxCells) {
            continue;
        }
        // Every total below is at most the volume plus `most` steps, which must stay far inside
        // 64 bits.
        std::int64_t reach = 0;
        if (!Kvetra::CheckedMul(most, step, &reach) ||
            reach > std::numeric_limits<std::int64_t>::max() / 2 - volume) {
            continue;
        }
        std::int64_t low = 0;
        std::int64_t high = 0;
        bool spread = true;
        for (std::size_t p = first; p < end && spread; ++p) {
            const std::int64_t q = Sizes[p] / step + (Sizes[p] % step >= step - step / 2 ? 1 : 0);
            const std::int64_t c = Sizes[p] - q * step;
            low = p == first ? c : std::min(low, c);
            high = p == first ? c : std::max(high, c);
            // The rests of as many items as fit together must span at most half the step.
            spread = (high - low) <= step / 2 / most;
        }
        if (low == high && spread) {
            return;  // one residue for all: what common divisors and residues already see
        }
        if (!spread) {
            continue;
        }
        // Sums of rests over any of the items stay within 32 bits.
        const std::int64_t largestRest = std::max(-low, high);
        if (largestRest >
            std::numeric_limits<std::int32_t>::max() / static_cast<std::int64_t>(end - first)) {
            continue;
        }
        const std::int64_t width = (volume + most * std::max<std::int64_t>(0, -low)) / step + 1;
        if (Kvetra::SaturatingMul<std::uint64_t>(static_cast<std::uint64_t>(width), rows) >
            maxCells) {
            continue;
        }
        Step = step;
        Width = static_cast<std::size_t>(width);
        for (std::size_t p = first; p < end; ++p) {
            const std::int64_t q = Sizes[p] / step + (Sizes[p] % step >= step - step / 2 ? 1 : 0);
            Factor.push_back(q);
            Rest.push_back(Sizes[p] - q * step);
        }
        // What the rests of a fitting combination of the items from each position on can add up
        // to: no more than `most` items fit together.
        RestLow.assign(rows, 0);
        RestHigh.assign(rows, 0);
        std::int64_t negative = 0;
        std::int64_t positive = 0;
        for (std::size_t row = rows - 1; row-- > 0;) {
            negative += std::min<std::int64_t>(0, Rest[row]);
            positive += std::max<std::int64_t>(0, Rest[row]);
            RestLow[row] = std::max(negative, most * std::min<std::int64_t>(0, low));
            RestHigh[row] = std::min(positive, most * std::max<std::int64_t>(0, high));
        }
        return;
    }
}

void TStepBound::Build() {
    const std::size_t rows = Rows();
    Words = (Width + 63) / 64;
    Least.assign(rows * Width, kNoLeast);
    Largest.assign(rows * Width, kNoLargest);
    Reached.assign(rows * Words, 0);
    // The last row, past every item: only the empty combination.
    Least[(rows - 1) * Width] = 0;
    Largest[(rows - 1) * Width] = 0;
    Reached[(rows - 1) * Words] = 1;
    for (std::size_t row = rows - 1; row-- > 0;) {
        const std::int32_t* nextLeast = &Least[(row + 1) * Width];
        const std::int32_t* nextLargest = &Largest[(row + 1) * Width];
        std::int32_t* least = &Least[row * Width];
        std::int32_t* largest = &Largest[row * Width];
        std::copy(nextLeast, nextLeast + Width, least);
        std::copy(nextLargest, nextLargest + Width, largest);
        const auto q = static_cast<std::size_t>(Factor[row]);
        const auto c = static_cast<std::int32_t>(Rest[row]);
        for (std::size_t k = q; k < Width; ++k) {
            if (nextLeast[k - q] != kNoLeast) {
                least[k] = std::min(least[k], nextLeast[k - q] + c);
                largest[k] = std::max(largest[k], nextLargest[k - q] + c);
            }
        }
        std::uint64_t* reached = &Reached[row * Words];
        for (std::size_t k = 0; k < Width; ++k) {
            reached[k / 64] |= static_cast<std::uint64_t>(least[k] != kNoLeast) << (k % 64);
        }
    }
}

std::int64_t TStepBound::ReachedAtMost(std::size_t row, std::int64_t k) const {
    if (k < 0) {
        return -1;
    }
    const std::uint64_t* reached = &Reached[row * Words];
    auto word = static_cast<std::size_t>(k / 64);
    // The bits at most k of its word.
    std::uint64_t bits = reached[word] & (~std::uint64_t{0} >> (63 - k % 64));
    while (bits == 0) {
        if (word == 0) {
            return -1;
        }
        bits = reached[--word];
    }
    return static_cast<std::int64_t>(word * 64) + 63 - std::countl_zero(bits);
}

std::int64_t TStepBound::LeastRemainder(std::size_t from, std::int64_t remaining,
                                        std::int64_t target) const {
    const std::size_t row = std::max(from, First) - First;
    if (row >= Rows() - 1) {
        return remaining;
    }
    const std::int64_t low = RestLow[row];
    const std::int64_t high = RestHigh[row];
    std::int64_t best = remaining;  // the empty combination
    const std::int64_t top =
        std::min<std::int64_t>((remaining - low) / Step, static_cast<std::int64_t>(Width) - 1);
    // Sums of q down to 0: items below half a step have q = 0 and may still add their rests.
    for (std::int64_t k = ReachedAtMost(row, top); k >= 0; k = ReachedAtMost(row, k - 1)) {
        const std::int64_t base = remaining - k * Step;
        if (base - high >= best) {
            break;  // no smaller sum of q comes closer: its totals are lower still
        }
        const std::size_t cell = row * Width + static_cast<std::size_t>(k);
        if (base - Least[cell] < 0) {
            continue;  // every combination with this sum of q exceeds what is left
        }
        best = std::min(best, std::max<std::int64_t>(0, base - Largest[cell]));
        if (best == 0 || best < target) {
            break;
        }
    }
    return best;
}

}  // namespace Vantorel
