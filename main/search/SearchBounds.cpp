// Bounds on the remainder that the items after a position can still reach.
//
// Cheap bounds hold for any stretch of the list that starts at position q, all of whose items fit
// into what is left, r:
// - no combination adds more than the stretch's total;
// - no combination of m items adds more than the stretch's m largest (its first m) or less than
//   its m smallest (its last m), and none that fits holds more items than the most of its
//   smallest that fit together;
// - every size of the stretch leaves the same remainder c modulo M, the greatest common divisor
//   of their differences, so every combination of m items adds up to m * c modulo M. For each
//   count m that can fit, the largest total is therefore at most the largest number up to r, and
//   up to the m largest, that is congruent to m * c; and it is none at all when that is below the
//   m smallest. The best over the counts bounds what the stretch can add.
// The last bound sees what a common divisor alone does not: WAV files of CD tracks, 44 + 2352 k
// bytes, can make only the totals 44 m modulo 2352 with m of them, and sizes in arithmetic
// progression reach exactly the totals it allows. The counts are tried from the most that fit
// down, each from the one before in constant time, and only as long as one of them may still
// give a larger total; past a fixed number of counts the rest are bounded by the common divisor
// alone, M and c's greatest common divisor. Suffix sums and suffix moduli answer each part in
// constant or logarithmic time.
//
// A folder of CD track rips often holds a cue sheet, a log, cover pictures, a playlist too, and
// one such item is enough to make M 1 for every stretch that holds it. So up to ten items whose
// sizes stand apart from a common residue that all the others share are set aside as strays (more
// than three only where that residue's modulus is large): the bound tries each distinct total of
// the strays in the stretch, from a table of them, and bounds the rest, the regular items, as
// above. The strays are found from the six largest usable items, at least three of which must be
// regular: two differences among three regular sizes have M as a common divisor, and each such
// candidate is tried on the whole list.
//
// Near the end of the list, where most of the search's work happens, these bounds give way to the
// truth: the sorted distinct totals of all combinations of the items from a position on, with an
// index of buckets that narrows the search for the largest total at most r to a few neighbours.
// Extending the tail by an item merges the table with itself shifted by that item's size, at a
// cost proportional to the new table's length; the search decides when that is worth paying. Items
// of equal size share one table, that of the first of them: the tables of the others would be
// nearly as long and add little, while a list with many duplicates could then hold a far longer
// tail in the same memory. For a position inside such a run, the run's table still bounds what can
// be added, as it allows a few more copies of the item than there are.
//
// A table for every position costs twice the last one's memory, so beyond 2^20 totals the tail
// grows on in a single table, the split, exact at its first position t; the positions it passes
// keep it as a bound, as the runs do. The split serves the heads, which meet it in the middle:
// for each position p of up to sixteen items before t, the sorted totals of the items from p up
// to t. A combination of the items from p on is a head total h and a split total, so the least
// remainder from p is the least of r - h - (the split's largest total at most r - h) over the
// heads' totals: exact, in one look-up for each h at most r (and none for those below r minus the
// split's largest, of which only the largest matters). This is meeting in the middle with one side
// built once and shared by every question the walk asks there. The look-ups go to a table far
// larger than the cache, so they are made a batch at a time, and when the question is only
// whether less than a small target can be left, a filter of 32 bits per total (a bit for
// each stretch of the split's range, set where it has a total) rules out most of them first.
// Heads pay only where the cheaper bounds see little: they come once the walk has often been left
// undecided just before the tail, never beside a large modulus or the table over multiples of a
// step, and the split grows only with the look-ups they make, the work it cheapens. The least
// remainder of the whole list is then known as soon as the heads reach its first usable item:
// the search can stop at the first report that reaches it.
//
// Sizes close to multiples of a step (StepBound.h) get a table of their own, the first built.
#include "SearchBounds.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <numeric>

#include "Base/CheckedArithmetic.h"

namespace Vantorel {

namespace {

constexpr std::int64_t kSaturated = std::numeric_limits<std::int64_t>::max();

// The most counts of items looked at one by one, from the most that fit down; the counts below
// them are bounded together, in time logarithmic in the modulus.
constexpr std::size_t kCountsTried = 16;

// The most items that may stand apart from a common residue, each doubling the cost of a bound,
// and the most items for which strays are looked for at all (the search costs a pass over the
// items for each of a few hundred candidates, most of which end after a few items). More than
// kFewStrays are set aside only where the others share a modulus of at least kStrayModulus:
// there the residues of the counts rule out nearly every total, which pays for the strays' cost,
// while a small modulus shared by chance among random sizes would not.
constexpr std::size_t kMostStrays = 10;
constexpr std::size_t kFewStrays = 3;
constexpr std::int64_t kStrayModulus = 256;
constexpr std::size_t kMostItemsForStrays = std::size_t{1} << 16;

// The allowance at which the tables look for a step the sizes lie close to multiples of.
constexpr std::uint64_t kStepLookingWork = 16384;

// Heads reach this many items before the tail at most (their tables stay within 2^16 sums): the
// questions asked there before heads exist tell whether they would be asked.
constexpr std::size_t kHeadReach = 16;

// Wide enough for products of a 63-bit number and an item count.
__extension__ using TWide = unsigned __int128;

// The sum of floor((a * i + b) / m) over i from 0 to n - 1, modulo 2^128 (m > 0): the
// reduction of Euclid's algorithm, which swaps the roles of a and m at each round.
TWide FloorSum(TWide n, TWide m, TWide a, TWide b) {
    TWide sum = 0;
    for (;;) {
        if (a >= m) {
            sum += n * (n - 1) / 2 * (a / m);
            a %= m;
        }
        if (b >= m) {
            sum += n * (b / m);
            b %= m;
        }
        const TWide top = a * n + b;
        if (top < m) {
            return sum;
        }
        n = top / m;
        b = top % m;
        std::swap(m, a);
    }
}

// How many of (start + k * step) mod modulus, k from 0 to n - 1, are at most most. Requires
// 0 <= start, step, most < modulus. Such a value has a multiple of modulus in
// [start + k * step - most, start + k * step] and the other values none, so the count is a
// difference of two floor sums.
std::uint64_t CountAtMost(std::uint64_t n, std::int64_t modulus, std::int64_t step,
                          std::int64_t start, std::int64_t most) {
    const auto m = static_cast<TWide>(modulus);
    const auto a = static_cast<TWide>(step);
    const auto b = static_cast<TWide>(start);
    const TWide count =
        FloorSum(n, m, a, b) - FloorSum(n, m, a, b + m - static_cast<TWide>(most) - 1) + n;
    return static_cast<std::uint64_t>(count);
}

// The least of (start + k * step) mod modulus over k from 0 to n - 1 (n > 0), when target < 0;
// otherwise a value that is below target exactly when that least is.
std::int64_t LeastOfProgression(std::uint64_t n, std::int64_t modulus, std::int64_t step,
                                std::int64_t start, std::int64_t target) {
    if (target >= 0) {
        if (target == 0) {
            return 0;
        }
        const std::int64_t most = std::min(target - 1, modulus - 1);
        return CountAtMost(n, modulus, step, start, most) > 0 ? most : target;
    }
    std::int64_t low = 0;  // the least is at least low and at most high
    std::int64_t high = modulus - 1;
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (CountAtMost(n, modulus, step, start, middle) > 0) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

}  // namespace

TSubsetBounds::TSubsetBounds(std::span<const std::int64_t> sizes, std::int64_t volume,
                             const TTableLimits& limits)
    : Sizes(sizes),
      Volume(volume),
      Limits(limits),
      PositiveEnd(static_cast<std::size_t>(
          std::partition_point(sizes.begin(), sizes.end(),
                               [](std::int64_t size) { return size > 0; }) -
          sizes.begin())),
      FirstUsable(static_cast<std::size_t>(
          std::partition_point(sizes.begin(), sizes.end(),
                               [volume](std::int64_t size) { return size > volume; }) -
          sizes.begin())),
      Segments{MakeSegment(PositiveEnd, {0})} {
    // The indexes hold positions in 32 bits.
    constexpr std::size_t kMostIndexed = std::numeric_limits<std::uint32_t>::max();
    Limits.TailSums = std::min(Limits.TailSums, kMostIndexed);
    Limits.SplitSums = std::min(Limits.SplitSums, kMostIndexed);
    if (FirstUsable >= PositiveEnd) {
        SuffixSum.assign(1, 0);
        SuffixModulus.assign(1, 0);
        return;
    }
    FindStrays();
    RegularEnd = PositiveEnd - Strays.size();
    SuffixSum.assign(RegularEnd + 1, 0);
    SuffixModulus.assign(RegularEnd + 1, 0);
    // The regular sizes, from the last to the first.
    std::size_t j = RegularEnd;
    auto stray = Strays.rbegin();
    for (std::size_t p = PositiveEnd; p-- > 0;) {
        if (stray != Strays.rend() && *stray == p) {
            ++stray;
            continue;
        }
        if (j == RegularEnd) {
            RegularSmallest = Sizes[p];
        }
        --j;
        const std::int64_t next = SuffixSum[j + 1];
        SuffixSum[j] = (next > kSaturated - Sizes[p]) ? kSaturated : next + Sizes[p];
        // Sizes are sorted, so the difference to the smallest regular size cannot overflow.
        SuffixModulus[j] = std::gcd(SuffixModulus[j + 1], Sizes[p] - RegularSmallest);
    }
}

void TSubsetBounds::LookForStep() {
    StepLookedFor = true;
    if (FirstUsable >= PositiveEnd || PositiveEnd - FirstUsable > TStepBound::kMostItems) {
        return;
    }
    // The most items that fit together are the smallest ones.
    std::size_t mostFitting = 0;
    for (std::int64_t left = Volume;
         mostFitting < PositiveEnd - FirstUsable && Sizes[PositiveEnd - 1 - mostFitting] <= left;
         ++mostFitting) {
        left -= Sizes[PositiveEnd - 1 - mostFitting];
    }
    StepTable = TStepBound(Sizes, FirstUsable, PositiveEnd, Volume, mostFitting, Limits.StepCells);
}

void TSubsetBounds::FindStrays() {
    // The six largest usable items decide: with at most three strays among them, at least three
    // are regular, and two of their differences have the regular items' modulus as a common
    // divisor. Each such candidate is tried on the whole list. (The strays of an album's folder
    // are mostly small files, which are not among the largest.)
    constexpr std::size_t kDeciding = 6;
    const std::size_t usable = PositiveEnd - FirstUsable;
    if (usable < kDeciding || usable > kMostItemsForStrays) {
        return;
    }
    const std::size_t deciding = kDeciding;
    std::int64_t all = 0;  // the modulus of every usable item
    for (std::size_t p = FirstUsable; p < PositiveEnd; ++p) {
        all = std::gcd(all, Sizes[p] - Sizes[PositiveEnd - 1]);
    }
    std::int64_t bestModulus = all;
    std::vector<std::size_t> candidate;
    for (std::size_t a = FirstUsable; a < FirstUsable + deciding; ++a) {
        for (std::size_t b = a + 1; b < FirstUsable + deciding; ++b) {
            for (std::size_t c = b + 1; c < FirstUsable + deciding; ++c) {
                const std::int64_t g = std::gcd(Sizes[a] - Sizes[b], Sizes[a] - Sizes[c]);
                if (g <= bestModulus) {
                    continue;  // cannot beat the best found, or equal sizes that tell nothing
                }
                const std::int64_t residue = Sizes[a] % g;
                candidate.clear();
                std::int64_t modulus = 0;
                for (std::size_t p = FirstUsable; p < PositiveEnd; ++p) {
                    if (Sizes[p] % g != residue) {
                        candidate.push_back(p);
                        if (candidate.size() > kMostStrays) {
                            break;
                        }
                    } else {
                        modulus = std::gcd(modulus, Sizes[p] - Sizes[a]);
                    }
                }
                // Beyond a few strays, each one more doubles a bound's cost, which the modulus
                // must pay for: it must be large, and larger than the best by as many doublings;
                // and strays stay few beside the others (at most a quarter of the usable items),
                // or any three sizes that happen to share a large divisor would make the rest
                // strays.
                const bool pays =
                    candidate.size() <= kFewStrays ||
                    (candidate.size() <= usable / 4 && modulus >= kStrayModulus &&
                     modulus / (std::int64_t{1} << (candidate.size() - kFewStrays)) >= bestModulus);
                if (candidate.size() <= kMostStrays && modulus > bestModulus && pays) {
                    bestModulus = modulus;
                    Strays = candidate;
                }
            }
        }
    }
    if (Strays.empty()) {
        return;
    }
    // The totals of the strays from each on, built from the last one forwards.
    StraySums.assign(Strays.size() + 1, {0});
    for (std::size_t i = Strays.size(); i-- > 0;) {
        const std::vector<std::int64_t>& next = StraySums[i + 1];
        std::vector<std::int64_t>& sums = StraySums[i];
        sums = next;
        for (const std::int64_t sum : next) {
            if (sum <= Volume - Sizes[Strays[i]]) {
                sums.push_back(sum + Sizes[Strays[i]]);
            }
        }
        std::sort(sums.begin(), sums.end(), std::greater<>());
        sums.erase(std::unique(sums.begin(), sums.end()), sums.end());
    }
}

std::size_t TSubsetBounds::FirstFitting(std::size_t from, std::int64_t remaining) const {
    if (from >= Sizes.size() || Sizes[from] <= remaining) {
        return from;  // the common case costs one comparison
    }
    return static_cast<std::size_t>(
        std::partition_point(Sizes.begin() + static_cast<std::ptrdiff_t>(from), Sizes.end(),
                             [remaining](std::int64_t size) { return size > remaining; }) -
        Sizes.begin());
}

std::int64_t TSubsetBounds::Bound(std::size_t from, std::int64_t remaining,
                                  std::int64_t target) const {
    const std::size_t q = FirstFitting(from, remaining);
    if (q >= PositiveEnd) {
        return remaining;  // nothing left but items of size 0
    }
    if (q >= Segments.back().Start) {
        // The segment that holds q: the last one, counting from the end, that starts at or
        // before q.
        const auto segment =
            std::partition_point(Segments.begin(), Segments.end(),
                                 [q](const TSegment& candidate) { return candidate.Start > q; });
        return remaining - LargestAtMost(*segment, remaining);
    }

    // Each bound holds on its own, so the largest does; the cheaper ones go first, and once one
    // reaches target the answer is known.
    std::int64_t bound = Strays.empty() ? RegularBound(q, remaining, target)  // all regular
                                        : StrayBound(q, remaining, target);
    if (target >= 0 && bound >= target) {
        return bound;
    }
    if (StepTableBuilt) {
        bound = std::max(bound, StepTable.LeastRemainder(q, remaining, target));
        if (target >= 0 && bound >= target) {
            return bound;
        }
    }
    if (q >= HeadStart()) {
        bound = std::max(bound, HeadBound(q, remaining, target));
    } else if (q + kHeadReach >= TailStart()) {
        ++NearTail;  // where heads would have answered
    }
    return bound;
}

std::int64_t TSubsetBounds::HeadBound(std::size_t q, std::int64_t remaining,
                                      std::int64_t target) const {
    const TTotals& heads = Heads[TailStart() - 1 - q];
    const TSegment& split = Segments.back();
    const std::int64_t largest = split.Sums.back();
    // A head total h leaves remaining - h to the split, which adds at most its largest total:
    // those with remaining - h beyond it, all but the largest of them, leave more than it does.
    const auto end = std::upper_bound(heads.begin(), heads.end(), remaining);
    const auto first = std::lower_bound(heads.begin(), end, remaining - largest);
    std::int64_t least = first != heads.begin() ? remaining - *(first - 1) - largest : remaining;
    if (least < target) {
        return least;
    }
    // The others are looked up in the split's table, a batch at a time: the table is mostly out of
    // the cache, and asking for the index entries and then the buckets of a whole batch before
    // reading any lets the memory fetch them together instead of one after another. Asked only
    // whether less than target can be left, the filter first rules out most of them: a left
    // whose window (left - target, left] holds no total leaves at least target.
    LookupCount += static_cast<std::uint64_t>(end - first);
    const bool filtered =
        target > 0 && !Filter.empty() && target <= (std::int64_t{1} << FilterShift);
    constexpr std::size_t kBatch = 32;
    std::array<std::int64_t, kBatch> lefts;
    for (auto batch = first; batch != end;) {
        std::size_t count = 0;
        for (; batch != end && count < kBatch; ++batch) {
            const std::int64_t left = remaining - *batch;
            if (filtered) {
                const auto high =
                    static_cast<std::uint64_t>(std::min(left, largest)) >> FilterShift;
                const auto low = static_cast<std::uint64_t>(std::max<std::int64_t>(
                                     0, std::min(left - target + 1, largest))) >>
                                 FilterShift;
                const std::uint64_t bits =
                    (Filter[high / 64] >> (high % 64)) | (Filter[low / 64] >> (low % 64));
                if ((bits & 1) == 0) {
                    continue;
                }
            }
            lefts[count++] = left;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const auto bucket =
                static_cast<std::uint64_t>(std::min(lefts[i], largest)) >> split.Shift;
            __builtin_prefetch(&split.Index[bucket]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const auto bucket =
                static_cast<std::uint64_t>(std::min(lefts[i], largest)) >> split.Shift;
            __builtin_prefetch(&split.Sums[split.Index[bucket]]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            least = std::min(least, lefts[i] - LargestAtMost(split, lefts[i]));
            if (least < target) {
                return least;
            }
        }
    }
    return least;
}

void TSubsetBounds::BuildFilter() {
    Filter.clear();
    const TTotals& sums = Segments.back().Sums;
    // A small table is in the cache already; a large one gets 32 bits for each total: fewer make
    // more look-ups pass the filter for nothing, more would not fit beside the split.
    constexpr std::size_t kLeastFiltered = std::size_t{1} << 16;
    if (sums.size() < kLeastFiltered) {
        return;
    }
    const std::uint64_t bits = std::bit_ceil(sums.size()) * 32;
    const auto largest = static_cast<std::uint64_t>(sums.back());
    FilterShift = 0;
    while ((largest >> FilterShift) >= bits) {
        ++FilterShift;
    }
    Filter.assign(static_cast<std::size_t>(((largest >> FilterShift) / 64) + 1), 0);
    for (const std::int64_t sum : sums) {
        const std::uint64_t bit = static_cast<std::uint64_t>(sum) >> FilterShift;
        Filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    Work += Filter.size();
}

std::int64_t TSubsetBounds::StrayBound(std::size_t q, std::int64_t remaining,
                                       std::int64_t target) const {
    // The strays at or after q: each combination of them leaves the rest to the regular items.
    const auto first = static_cast<std::size_t>(std::lower_bound(Strays.begin(), Strays.end(), q) -
                                                Strays.begin());
    if (first == Strays.size()) {
        return RegularBound(RegularIndex(q), remaining, target);
    }
    // The largest totals first: they leave the least to the regular items, which then most
    // often show at once that less than target can be left.
    std::int64_t least = remaining;
    for (const std::int64_t sum : StraySums[first]) {
        if (sum > remaining) {
            continue;
        }
        const std::int64_t left = remaining - sum;
        least = std::min(least, RegularBound(RegularIndex(FirstFitting(q, left)), left, target));
        if (least < target) {
            return least;
        }
    }
    return least;
}

std::size_t TSubsetBounds::RegularIndex(std::size_t position) const {
    const auto before = std::lower_bound(Strays.begin(), Strays.end(), position) - Strays.begin();
    return position - static_cast<std::size_t>(before);
}

std::int64_t TSubsetBounds::RegularBound(std::size_t q, std::int64_t remaining,
                                         std::int64_t target) const {
    if (q >= RegularEnd) {
        return remaining;
    }
    const std::int64_t total = SuffixSum[q];
    if (total <= remaining) {
        return remaining - total;  // everything fits: the whole stretch is the best it can do
    }
    const std::int64_t modulus = SuffixModulus[q];
    const std::int64_t smallest = RegularSmallest;
    if (total == kSaturated) {
        // Sums of the largest items may not be exact: only the common divisor bounds.
        return remaining % std::gcd(modulus, smallest);
    }
    // The first position i whose suffix fits: the items from i on are the smallest ones that fit
    // together, so no fitting combination holds more than RegularEnd - i items.
    const auto first = SuffixSum.begin() + static_cast<std::ptrdiff_t>(q);
    const auto end = SuffixSum.begin() + static_cast<std::ptrdiff_t>(RegularEnd) + 1;
    const auto count = static_cast<std::size_t>(
        end - 1 - std::partition_point(first, end, [remaining](std::int64_t sum) {
            return sum > remaining;
        }));
    if (modulus == 1) {
        // Any total is possible: as many of the largest as fit into remaining may come closest.
        return remaining - std::min(remaining, total - SuffixSum[q + count]);
    }
    return ResidueBound(q, remaining, target, count);
}

std::int64_t TSubsetBounds::ResidueBound(std::size_t q, std::int64_t remaining, std::int64_t target,
                                         std::size_t count) const {
    const std::int64_t total = SuffixSum[q];
    const std::int64_t modulus = SuffixModulus[q];
    const std::int64_t smallest = RegularSmallest;
    // Every size is congruent to residue modulo modulus (when modulus is 0 they are all equal).
    const std::int64_t residue = modulus == 0 ? 0 : smallest % modulus;
    std::int64_t least = remaining;  // the empty combination
    // gap: (remaining - the m largest) modulo modulus, the least that m items can leave once
    // their largest total exceeds remaining; from m to m - 1 it grows by the residue.
    std::int64_t gap = -1;
    std::size_t m = count;
    for (; m > 0 && count - m < kCountsTried; --m) {
        // Both sums are exact because the larger one did not saturate.
        const std::int64_t largest = total - SuffixSum[q + m];
        if (largest <= remaining) {
            // The m largest fit: no smaller count can add more than they do.
            return std::min(least, remaining - largest);
        }
        if (modulus == 0) {
            continue;  // m equal items add up to exactly largest, which does not fit
        }
        if (gap < 0) {
            gap = (remaining - largest) % modulus + modulus;
            gap = gap >= modulus ? gap - modulus : gap;
        } else {
            gap += residue;
            gap = gap >= modulus ? gap - modulus : gap;
        }
        // The m smallest, the least that m items add up to, must leave room for that gap.
        if (gap < least && remaining - gap >= SuffixSum[RegularEnd - m]) {
            least = gap;
            if (least < target || least == 0) {
                return least;
            }
        }
    }
    if (m == 0 || modulus == 0) {
        return least;
    }
    // The counts from 1 to m. Those whose largest total exceeds remaining are m0 to m; their
    // smallest totals are far below remaining, and are left out: the bound only gets lower.
    const auto fits = [&](std::int64_t sum) { return sum >= total - remaining; };
    const auto firstSum = SuffixSum.begin() + static_cast<std::ptrdiff_t>(q);
    const auto m0 = static_cast<std::size_t>(
        std::partition_point(firstSum + 1, firstSum + static_cast<std::ptrdiff_t>(m) + 1, fits) -
        firstSum);
    if (m0 > 1) {
        least = std::min(least, remaining - (total - SuffixSum[q + m0 - 1]));
    }
    if (m0 > m) {
        return least;
    }
    std::int64_t start = (remaining - (total - SuffixSum[q + m])) % modulus + modulus;
    start = start >= modulus ? start - modulus : start;
    return std::min(least, LeastOfProgression(m - m0 + 1, modulus, residue, start,
                                              target < 0 ? -1 : std::min(target, least)));
}

TTotals TSubsetBounds::Extended(const TTotals& sums, std::int64_t size, std::size_t most) const {
    // The result holds sums and sums + size; totals beyond the volume are of no use.
    const std::size_t count = sums.size();
    const std::size_t shifted = static_cast<std::size_t>(
        std::upper_bound(sums.begin(), sums.end(), Volume - size) - sums.begin());
    // The limit is checked before anything is allocated: against the length the result may have
    // at most when that is within it (most totals are distinct), and otherwise against its exact
    // length, counted first.
    std::size_t length = count + shifted;
    if (length > most) {
        length = 0;
        for (std::size_t a = 0, b = 0; a < count || b < shifted; ++length) {
            const std::int64_t x = a < count ? sums[a] : kSaturated;
            const std::int64_t y = b < shifted ? sums[b] + size : kSaturated;
            a += x <= y ? 1 : 0;
            b += y <= x ? 1 : 0;  // a total in both counts once
        }
    }
    TTotals extended;
    if (length > most) {
        return extended;
    }
    // The merge of the two in increasing order, without a branch that depends on the totals: each
    // step writes the smaller head and moves past it, and keeps what it wrote unless it repeats the
    // total before (sums starts with 0, the empty combination, which nothing else repeats). A
    // repeat is written one place past the totals kept, so that place is made too.
    extended.resize(length + 1);
    std::int64_t* out = extended.data();
    *out = 0;
    std::size_t kept = 1;
    std::size_t a = 1;
    std::size_t b = 0;
    while (a < count && b < shifted) {
        const std::int64_t x = sums[a];
        const std::int64_t y = sums[b] + size;
        const bool first = x <= y;
        const std::int64_t value = first ? x : y;
        a += first ? 1 : 0;
        b += first ? 0 : 1;
        out[kept] = value;
        kept += value != out[kept - 1] ? 1 : 0;
    }
    for (; a < count; ++a) {
        out[kept] = sums[a];
        kept += sums[a] != out[kept - 1] ? 1 : 0;
    }
    for (; b < shifted; ++b) {
        out[kept] = sums[b] + size;
        kept += out[kept] != out[kept - 1] ? 1 : 0;
    }
    extended.resize(kept);
    return extended;
}

bool TSubsetBounds::GrowTail() {
    const std::size_t start = Segments.back().Start;
    if (Split || start == 0 || start <= FirstUsable) {
        return false;  // the items before the tail are larger than the volume: never taken
    }
    const std::size_t position = start - 1;
    // The item joins the run that starts the tail when it has the same size; the empty stretch
    // at the end is no run (its size would be 0).
    const bool joinsRun = start < PositiveEnd && Sizes[start] == Sizes[position];
    const TTotals& next = Segments.back().Sums;
    // The new table is built while the old ones are all still held.
    if (Tabulated >= Limits.TailSums) {
        return false;
    }
    TTotals sums = Extended(next, Sizes[position], Limits.TailSums - Tabulated);
    if (sums.empty()) {
        return false;
    }
    const std::size_t kept = joinsRun ? Tabulated - next.size() : Tabulated;
    Tabulated = kept + sums.size();
    Work += sums.size();
    if (joinsRun) {
        Segments.back() = MakeSegment(position, std::move(sums));
    } else {
        Segments.push_back(MakeSegment(position, std::move(sums)));
    }
    Heads.clear();
    return true;
}

bool TSubsetBounds::GrowSplit() {
    const std::size_t start = Segments.back().Start;
    if (start == 0 || start <= FirstUsable) {
        return false;
    }
    const std::size_t position = start - 1;
    // What only the old split needs goes first, so that the new one is built beside as little
    // as possible: the heads and the filter before the merge (BuildHeads makes them anew), its
    // totals and index before the new index.
    Heads.clear();
    std::vector<std::uint64_t>().swap(Filter);
    TTotals sums = Extended(Segments.back().Sums, Sizes[position], Limits.SplitSums);
    if (sums.empty()) {
        return false;
    }
    Work += sums.size();
    if (Split) {
        Segments.back() = TSegment{};
        Segments.back() = MakeSegment(position, std::move(sums));
    } else {
        // The last table of every position stays: the split is exact only at its own start.
        Segments.push_back(MakeSegment(position, std::move(sums)));
        Split = true;
    }
    return true;
}

void TSubsetBounds::BuildHeads(std::size_t headSums) {
    Heads.clear();
    std::vector<std::uint64_t>().swap(Filter);
    // Heads pay where the cheaper bounds see little: not beside the table over multiples of a
    // step, nor where the items before the tail share a large modulus (their counts' residues
    // then cut most of the walk, and a head's every total would be looked up instead).
    const std::size_t start = TailStart();
    if (StepTableBuilt || start <= FirstUsable ||
        SuffixModulus[RegularIndex(start - 1)] >= kStrayModulus) {
        return;
    }
    BuildFilter();
    const std::size_t most = std::min(headSums, Limits.HeadSums);
    TTotals sums{0};
    for (std::size_t position = TailStart(); position-- > FirstUsable;) {
        sums = Extended(sums, Sizes[position], most);
        if (sums.empty()) {
            break;
        }
        Work += sums.size();
        Heads.push_back(sums);
    }
}

std::size_t TSubsetBounds::StepTableCells() const {
    return StepTable.Found() && !StepTableBuilt ? StepTable.Cells() : 0;
}

void TSubsetBounds::BuildStepTable() {
    if (StepTableCells() == 0) {
        return;
    }
    StepTable.Build();
    StepTableBuilt = true;
    Work += StepTable.Cells() / 4;
}

bool TSubsetBounds::Grow(std::uint64_t allowance, std::uint64_t lookupAllowance) {
    // Looking for a step costs a few microseconds, more than a search that ends at once takes.
    if (!StepLookedFor && allowance >= kStepLookingWork) {
        LookForStep();
    }
    // The table over multiples of a step comes first: where sizes have a step it is the bound that
    // sees them, and nothing else grows until it is built. It is built whole, once what it costs
    // fits beside the work done within twice the allowance, as the doubling tables do; a cell is
    // written in a quarter of the time a sum of the merges takes.
    const std::uint64_t cells = StepTableCells();
    if (cells != 0) {
        if (Kvetra::SaturatingAdd<std::uint64_t>(Work, cells / 4) <=
            Kvetra::SaturatingMul<std::uint64_t>(allowance, 2)) {
            BuildStepTable();
        }
        return true;
    }
    // Heads come once the walk has often asked just before the tail; from then on they are built
    // anew with every larger tail.
    if (!HeadsWanted && NearTail >= Limits.HeadsAfter) {
        HeadsWanted = true;
        BuildHeads(Segments.back().Sums.size());
        return true;
    }
    // The tail of every position grows with the walk's work; the split beyond it only with the
    // heads' look-ups, the work it makes cheaper.
    if (TailCanGrow && !Split && Work < allowance) {
        if (GrowTail()) {
            if (HeadsWanted) {
                BuildHeads(Segments.back().Sums.size());
            }
            return true;
        }
        TailCanGrow = false;
    }
    if (SplitCanGrow && !TailCanGrow && Work < lookupAllowance) {
        SplitCanGrow = GrowSplit();
        // The heads go with the split that was there, even when it could not grow.
        BuildHeads(Segments.back().Sums.size());
        return true;
    }
    return TailCanGrow || SplitCanGrow || !StepLookedFor || !HeadsWanted;
}

TSubsetBounds::TSegment TSubsetBounds::MakeSegment(std::size_t start, TTotals sums) {
    TSegment segment{start, std::move(sums), 0, {}};
    // Eight or more totals a bucket on average, so the index takes at most a sixteenth of the
    // table's memory: a power of two of buckets that covers the largest total once shifted.
    const std::size_t buckets = std::bit_floor(std::max<std::size_t>(1, segment.Sums.size() / 8));
    const auto largest = static_cast<std::uint64_t>(segment.Sums.back());
    while ((largest >> segment.Shift) >= buckets) {
        ++segment.Shift;
    }
    segment.Index.resize(buckets + 1);
    std::size_t position = 0;
    for (std::size_t k = 0; k <= buckets; ++k) {
        while (position < segment.Sums.size() &&
               (static_cast<std::uint64_t>(segment.Sums[position]) >> segment.Shift) < k) {
            ++position;
        }
        segment.Index[k] = static_cast<std::uint32_t>(position);
    }
    return segment;
}

std::int64_t TSubsetBounds::LargestAtMost(const TSegment& segment, std::int64_t remaining) {
    const TTotals& sums = segment.Sums;
    if (remaining >= sums.back()) {
        return sums.back();
    }
    // remaining is below the largest total, so its bucket is within the index.
    const std::size_t k =
        static_cast<std::size_t>(static_cast<std::uint64_t>(remaining) >> segment.Shift);
    const auto first = sums.begin() + segment.Index[k];
    const auto end = sums.begin() + segment.Index[k + 1];
    // The last total at most remaining is in this bucket, or else it ends the bucket before; the
    // first bucket holds 0, which is at most any remaining.
    const auto above = std::upper_bound(first, end, remaining);
    return *(above - 1);
}

}  // namespace Vantorel
