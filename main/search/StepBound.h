// What the items after a position can add when every size lies close to a multiple of one step, as
// films do that an encoder fitted to a size in whole megabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Vantorel {

// Each size s is written as q * Step + c, with q the nearest multiple's factor and c the small
// rest, so a combination's total is (its sum of q) * Step + (its sum of c). For every position and
// every sum of q that the items from that position on can make, a table holds the least and the
// largest sum of c that goes with it; with it a bound sees which multiples of the step a
// combination can reach, and how far from each. The sizes must be sorted largest first and
// outlive the object.
class TStepBound {
  public:
    // Beyond this many items the table could not be wide enough to tell multiples apart within
    // its cells: no step is looked for.
    static constexpr std::size_t kMostItems = std::size_t{1} << 12;

    // Looks for a step for the items at positions [first, end), which must be positive and at
    // most volume: the largest of at least 2^10 bytes (a power of two, 10^k, 2 * 10^k or 5 * 10^k,
    // or one that the sizes' ratios suggest) such that as many of them as can fit together
    // (mostFitting) spread their rests over at most half of it, and the table holds at most
    // maxCells cells (of 8 bytes). None is taken when every rest is the same (common divisors and
    // residues already see that). Nothing is built yet: Cells tells what Build will cost.
    TStepBound() = default;
    TStepBound(std::span<const std::int64_t> sizes, std::size_t first, std::size_t end,
               std::int64_t volume, std::size_t mostFitting, std::size_t maxCells);

    // Whether a step was found, and the table's size once built.
    bool Found() const { return Step != 0; }
    std::size_t Cells() const { return Found() ? Rows() * Width : 0; }

    // Builds the table (Found() must hold). Memory: Cells() * 8 bytes, and a bit per cell.
    void Build();
    bool Built() const { return !Least.empty(); }

    // A lower bound on remaining - total over every combination of the items at positions from
    // `from` on (the empty one included, remaining at most the volume) whose total is at most
    // remaining. When target >= 0 it may stop early with any value below target once one is
    // found. Requires Built(); positions before first count as first.
    std::int64_t LeastRemainder(std::size_t from, std::int64_t remaining,
                                std::int64_t target = -1) const;

  private:
    std::span<const std::int64_t> Sizes;
    std::size_t First = 0;
    std::size_t End = 0;
    std::int64_t Step = 0;
    std::size_t Width = 0;             // multiples 0 .. Width - 1 of the step are tabulated
    std::vector<std::int64_t> Factor;  // q of each item, from First
    std::vector<std::int64_t> Rest;    // c of each item, from First
    // For each position from First to End, the least and largest sum of c that the items from it
    // on can make together with each sum of q (kNone where none can), and a bit per sum of q that
    // some combination reaches; one row of Width cells per position.
    std::vector<std::int32_t> Least;
    std::vector<std::int32_t> Largest;
    std::vector<std::uint64_t> Reached;
    std::size_t Words = 0;  // of Reached per row
    // The least and largest sum of c that any combination of the items from each position on
    // which fits can make.
    std::vector<std::int64_t> RestLow;
    std::vector<std::int64_t> RestHigh;

    std::size_t Rows() const { return End - First + 1; }
    // The largest sum of q at most k that the items from row's position on reach; -1 if none.
    std::int64_t ReachedAtMost(std::size_t row, std::int64_t k) const;
};

}  // namespace Vantorel
