// What the items after a position can still add to a combination: the bounds that let the search
// skip what cannot improve on the best combination found so far.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "StepBound.h"

namespace Vantorel {

// An allocator that leaves new elements of a trivial type unset: a table of totals is written in
// full right after it is made, and zeroing a hundred megabytes first would take as long again.
template <typename T>
struct TUnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = TUnsetAllocator<U>;
    };
    TUnsetAllocator() = default;
    template <typename U>
    TUnsetAllocator(const TUnsetAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... TArguments>
    void construct(U* place, TArguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<TArguments>(arguments)...);
    }
};

// Sorted distinct totals of combinations of items.
using TTotals = std::vector<std::int64_t, TUnsetAllocator<std::int64_t>>;

// How large the tables of one search may grow. At these defaults they stay within 256 MiB
// together: 8.5 MiB for the tail's tables of every position and their indexes, 32.5 MiB for the
// table over multiples of a step, 1 MiB for the heads, and for the split 192 MiB while it is
// rebuilt (the new one and the one it replaces) or 200 MiB once built (128 for its totals, 8 for
// its index, 64 for its filter): 242 MiB at most.
struct TTableLimits {
    // The tail's tables, one for every position (run of equal sizes) they reach: together at most
    // this many subset sums of 8 bytes.
    std::size_t TailSums = std::size_t{1} << 20;
    // Beyond them the tail grows on in one table, exact only at its first position, the split:
    // at most this many sums.
    std::size_t SplitSums = std::size_t{1} << 24;
    // The table over multiples of a step: at most this many cells of 8 bytes.
    std::size_t StepCells = std::size_t{1} << 22;
    // The heads' largest table: at most this many sums.
    std::size_t HeadSums = std::size_t{1} << 16;
    // Heads come once the cheaper bounds have left this many questions undecided just before the
    // tail.
    std::uint64_t HeadsAfter = 1024;
};

// Bounds over the items of one search. The sizes must be sorted largest first and none may be
// negative; they must outlive the object and not change.
//
// LeastRemainder answers "how little could be left unused at best, if any combination of the
// items from this position on were added?". Its answer never exceeds the truth, so a search that
// skips whatever cannot beat its best never misses an improvement. Near the end of the list it is
// the truth: the tail, the stretch of the list whose subset sums are tabulated, holds one table
// per run of equal sizes, exact at the run's first position, and beyond those one larger table,
// the split, exact at its first position. Just before the split, the heads hold the subset sums of
// the items from each position up to the split, and meeting the split's table in the middle
// makes the answer exact there too. Sizes close to multiples of a step have a table of their own.
// Grow builds all of that step by step, as the search's work pays for it.
class TSubsetBounds {
  public:
    TSubsetBounds(std::span<const std::int64_t> sizes, std::int64_t volume,
                  const TTableLimits& limits = {});

    // The first position at or after from whose item fits into remaining (at least 0); the number
    // of items if there is none.
    std::size_t FirstFitting(std::size_t from, std::int64_t remaining) const;

    // A lower bound on remaining - total over every combination of the items at positions from
    // `from` on (the empty combination included) whose total is at most remaining; exact when the
    // first of those items that fits lies among the heads, or starts the split or a run of equal
    // sizes in the tail. The answer is congruent to remaining modulo the greatest common divisor
    // of the sizes involved, as every reachable remainder is.
    std::int64_t LeastRemainder(std::size_t from, std::int64_t remaining) const {
        return Bound(from, remaining, -1);
    }

    // Whether LeastRemainder(from, remaining) is below target; quicker, as it stops as soon as
    // one count of items, or one total of the heads, shows it is.
    bool MayLeaveLess(std::size_t from, std::int64_t remaining, std::int64_t target) const {
        return Bound(from, remaining, target) < target;
    }

    // Takes the next step in building the tables, if one costs at most what the allowance leaves
    // after the work done so far (a table built by doubling costs about as much as all before
    // it). Once the allowance reaches a few thousand it looks for a step the sizes lie close to
    // multiples of; the table over them, if there is one, comes first, once twice the allowance
    // covers a quarter of its cells. The heads come once the walk has left HeadsAfter questions
    // undecided just before the tail, and are built anew, up to the size of the split's table,
    // whenever the tail grows; where the cheaper bounds see enough, there are none. Otherwise
    // the tail grows by one item; beyond its limit the split does, within lookupAllowance, what
    // the heads' look-ups allow (the split serves the heads alone). Returns false when nothing
    // can ever grow any more.
    bool Grow(std::uint64_t allowance, std::uint64_t lookupAllowance);

    // The steps Grow takes, one at a time. GrowTail tabulates the subset sums of the item just
    // before the tail together with the tail's in a table of its own; GrowSplit does so in the
    // split's table, which it replaces. Each returns false when there is no such item that could
    // ever be taken or when the tables would grow beyond their limit (or, for GrowTail, once the
    // split has begun); GrowTail then changes nothing, GrowSplit only drops the heads, which
    // BuildHeads makes anew: as many as fit within headSums sums (and the limit), where they pay.
    // StepTableCells tells the cells of the table over multiples of a step once the sizes were
    // found to have one (0 before, and once built); BuildStepTable builds it.
    bool GrowTail();
    bool GrowSplit();
    void BuildHeads(std::size_t headSums);
    std::size_t StepTableCells() const;
    void BuildStepTable();

    // The first position of the tail (of the split once there is one); the number of positive
    // sizes while nothing is tabulated. The first position of the heads: TailStart() without any.
    std::size_t TailStart() const { return Segments.back().Start; }
    std::size_t HeadStart() const { return TailStart() - Heads.size(); }

    // How much work all the tables built so far took (sums and cells written).
    std::uint64_t TabulationWork() const { return Work; }

    // How many totals the heads have looked up in the split's table so far: the work of the
    // exact bounds, which costs the search time without visiting anything.
    std::uint64_t Lookups() const { return LookupCount; }

  private:
    std::span<const std::int64_t> Sizes;
    std::int64_t Volume;
    TTableLimits Limits;
    std::size_t PositiveEnd;  // sizes are positive before this position and 0 from it on
    std::size_t FirstUsable;  // the first position whose size is at most the volume

    // LeastRemainder when target is negative; otherwise a value that is below target exactly when
    // LeastRemainder is, found sooner.
    std::int64_t Bound(std::size_t from, std::int64_t remaining, std::int64_t target) const;

    // Bound from the first item that fits, q, when there are strays: each combination of those
    // at or after q, and the regular items for the rest.
    std::int64_t StrayBound(std::size_t q, std::int64_t remaining, std::int64_t target) const;
    // The bound on the regular items from the one at index q on, all of which fit into remaining.
    std::int64_t RegularBound(std::size_t q, std::int64_t remaining, std::int64_t target) const;
    // RegularBound where the regular items' modulus is 0 or above 1 and at most count of them fit
    // together, fewer than there are.
    std::int64_t ResidueBound(std::size_t q, std::int64_t remaining, std::int64_t target,
                              std::size_t count) const;
    // The index among the regular items of the first one at or after position.
    std::size_t RegularIndex(std::size_t position) const;
    // Looks for at most a few usable items whose removal leaves the others sharing a larger
    // modulus (a cue sheet among CD track rips), and makes them Strays.
    void FindStrays();

    // Strays: the positions, in increasing order, of the few positive items that the bounds over
    // counts of items leave aside, trying each combination of them; every other positive item is
    // regular. Items too large for the volume are regular.
    std::vector<std::size_t> Strays;
    // StraySums[i]: every distinct total, at most the volume, of a combination of the strays from
    // Strays[i] on (the empty one included), largest first; one more list, {0}, for none.
    std::vector<std::vector<std::int64_t>> StraySums;
    std::size_t RegularEnd = 0;        // how many regular items there are
    std::int64_t RegularSmallest = 0;  // the size of the last of them
    // Over the regular items, by their index: SuffixSum[j] is the total of the sizes from j on, or
    // kSaturated when it exceeds the 64-bit range; SuffixModulus[j] is the greatest common divisor
    // of their differences, 0 when they are all equal, so every one of them leaves the same
    // remainder modulo it. Both have RegularEnd + 1 entries.
    std::vector<std::int64_t> SuffixSum;
    std::vector<std::int64_t> SuffixModulus;

    // A stretch of the tail whose items have one size, and every distinct total, at most the
    // volume, of a combination of the items from its start on, in increasing order. Segments run
    // from the end of the list towards its front: the first is the empty stretch at PositiveEnd
    // with the single total 0, the last starts the tail.
    struct TSegment {
        std::size_t Start = 0;
        TTotals Sums;
        // Buckets of totals with equal bits above Shift: Index[k] is the position of the first
        // total whose bits above Shift are at least k, so a query reads one bucket of a few totals
        // instead of searching the whole table, which is mostly out of the cache.
        int Shift = 0;
        std::vector<std::uint32_t> Index;
    };
    static TSegment MakeSegment(std::size_t start, TTotals sums);
    // The largest total of segment at most remaining (at least 0).
    static std::int64_t LargestAtMost(const TSegment& segment, std::int64_t remaining);
    std::vector<TSegment> Segments;
    std::size_t Tabulated = 1;
    std::uint64_t Work = 0;
    bool Split = false;  // whether the last segment is the split
    bool TailCanGrow = true;
    bool SplitCanGrow = true;

    // The totals, at most the volume, of every combination of the items from a position before
    // the split up to the split: Heads[i] for the position TailStart() - 1 - i, increasing.
    std::vector<TTotals> Heads;
    // A bit for every 2^FilterShift totals of the split's range, set where the split has a total:
    // a look-up for a few totals, a window narrower than a bit's, mostly finds both bits clear and
    // needs no more. Built with the heads for a split of many totals; empty otherwise.
    std::vector<std::uint64_t> Filter;
    int FilterShift = 0;
    void BuildFilter();
    // The bound from q among the heads: exact, by meeting the split's table in the middle.
    std::int64_t HeadBound(std::size_t q, std::int64_t remaining, std::int64_t target) const;
    mutable std::uint64_t LookupCount = 0;
    // How often a bound was undecided just before the tail while there were no heads, and whether
    // heads are built since.
    mutable std::uint64_t NearTail = 0;
    bool HeadsWanted = false;

    TStepBound StepTable;
    bool StepLookedFor = false;
    bool StepTableBuilt = false;
    void LookForStep();

    // sums extended by the item of size `size`: every distinct total at most the volume of sums
    // and of sums + size, increasing. Empty, when the result would hold more than most totals.
    TTotals Extended(const TTotals& sums, std::int64_t size, std::size_t most) const;
};

}  // namespace Vantorel
