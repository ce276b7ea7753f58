// The search for the combination of items that fills the volume best.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "Item.h"

namespace Vantorel {

// Called for each combination that leaves less of the volume unused than every combination before
// it: remainder is what it leaves unused, selection the positions it takes. The selection is the
// search's own and changes once the call returns.
using TSolutionReport = std::function<void(std::int64_t remainder, const TSelection& selection)>;

// Sorts items largest first. Items of equal size keep their order, so the same directories give the
// same reports on every machine.
void SortLargestFirst(std::vector<TItem>& items);

// The items' sizes, in their order: what the searches take.
std::vector<std::int64_t> SizesOf(const std::vector<TItem>& items);

// How a search went.
struct TSearchStats {
    std::uint64_t Visited = 0;  // combinations visited, at most 2^64 - 1
    bool Finished = false;      // false when the visit limit ended the search first
};

inline constexpr std::uint64_t kNoVisitLimit = std::numeric_limits<std::uint64_t>::max();

// How the program's search spends set-up effort. The defaults suit the program; tests vary them to
// reach every part of the search with small inputs.
struct TSearchTuning {
    // Steps of the plain walk before the bounds are built, as a base and an amount per item: they
    // pay for the bounds' set-up, which is linear in the number of items.
    std::uint64_t PlainSteps = 4096;
    std::uint64_t PlainStepsPerItem = 4;
    // Building the tables may write this many sums (or cells) per item the bounded walk has given
    // back, and per kLookupsPerGiveBack totals the exact bounds have looked up, so it never costs
    // more than a small multiple of the search itself; 0 builds none.
    std::uint64_t SumsPerGiveBack = 2;
    // The most sums the tail's tables of every position may hold: 2^20 of 8 bytes, 8 MiB.
    std::size_t MaxTabulatedSums = std::size_t{1} << 20;
    // The most sums of the split's one larger table beyond them (128 MiB), the most cells of the
    // table over multiples of a step (32 MiB), and the most sums of the heads' largest table. At
    // these limits every table together stays within 256 MiB (see TTableLimits).
    std::size_t MaxSplitSums = std::size_t{1} << 24;
    std::size_t MaxStepCells = std::size_t{1} << 22;
    std::size_t MaxHeadSums = std::size_t{1} << 16;
    // Heads come once the cheaper bounds have left this many questions undecided just before the
    // tail.
    std::uint64_t HeadsAfter = 1024;
};

// A look-up of the exact bounds costs about an eighth of giving an item back.
inline constexpr std::uint64_t kLookupsPerGiveBack = 8;

// Told, every kProgressSteps steps of a search (a step takes an item, which visits a
// combination, gives one back, passes over one that does not fit, or looks up a total in the
// tables of the exact bounds), how many combinations the search has visited so far and the least
// any of them left unused (volume while none has been found). Steps take well under a
// microsecond, so calls come every few milliseconds; building one of the largest tables, which
// takes up to a few tenths of a second and happens only a few times in a search that runs for
// seconds, delays the next call by that much. It runs on the search's own thread, between two
// steps; it may write to the console, and may throw to end the search (the exception leaves
// SearchSubsets).
using TSearchProgress = std::function<void(std::uint64_t visited, std::int64_t best)>;
inline constexpr std::uint64_t kProgressSteps = std::uint64_t{1} << 16;

// The search the program runs: finds the combination of positions of sizes whose total comes
// closest to volume without exceeding it. Sizes must be sorted largest first.
//
// It visits the non-empty combinations whose total is at most volume in lexicographic order of
// positions ({0}, {0,1}, {0,1,2}, ..., {1}, ...), and calls report for each that leaves strictly
// less unused than all visited before it (the first improvement is any combination that leaves
// less than volume), ending right after the one that leaves the least there can be. It skips
// parts of that order which provably hold no improvement, so its reports, their order and its
// last report are those of visiting every combination; Stats.Visited counts what it did visit.
// Stops early, unfinished, once visitLimit combinations have been visited. Depth costs no stack:
// a million items are searched as safely as ten.
//
// progress, when given, is called as TSearchProgress says; when empty the search costs the same as
// without it. Extra memory: two words per item, and the bounds' tables (by default at most 256
// MiB together, see TTableLimits), which it builds only as the search does comparable work: a
// search that ends at once builds none. Keeps no state between calls, so it may be called any
// number of times, on any lists.
// Throws std::invalid_argument when a size is negative or the sizes are not sorted.
TSearchStats SearchSubsets(std::span<const std::int64_t> sizes, std::int64_t volume,
                           const TSolutionReport& report, std::uint64_t visitLimit = kNoVisitLimit,
                           const TSearchTuning& tuning = {}, const TSearchProgress& progress = {});

}  // namespace Vantorel
