// The program's search: the plain enumeration's walk, minus what provably cannot be reported.
//
// The walk visits combinations in lexicographic order of positions over the items sorted largest
// first, depth first: take the first item that fits, then the first after it that still fits, and
// so on; when a depth runs out of items, give back the item taken last and go on after it. The
// first descent is therefore the greedy fill, largest first. An improvement is reported when it
// leaves strictly less than the best so far. The best only falls, so a part of the walk that holds
// no combination leaving less than the current best would report nothing now or later, and may be
// skipped. Doing only such skips keeps every report and its order exactly as visiting every
// combination has them.
//
// Three skips are made:
// - At each depth, before the next position, TSubsetBounds gives a lower bound on what any
//   combination of the items still to come could leave. If it is not below the best, nothing
//   more can be reported at this depth: give back the last item at once.
// - After giving back an item, items of the same size right after it are passed over: every
//   combination that could follow one of them could follow the item just given back too, with the
//   same total, and all of those were visited or skipped already.
// - Items that do not fit are passed over by a binary search instead of one at a time, as the
//   sizes are sorted.
// The search also ends as soon as the best reaches the floor: what the bounds say the whole list
// can leave at least. That is 0 until the bounds are built (an exact fit ends it), then their
// bound for every item from the first on, sharpened each time the tables grow; the bound sees
// common divisors and the totals that each count of items can make, and where the tables cover
// every usable item it is the least remainder there is.
//
// Bounds cost set-up: linear in the number of items, and the tables of subset sums grow with the
// work done. So the walk starts without them and brings them in only once it has done a few times
// as many steps as there are items: a search that ends at once costs no more than the plain walk.
// The selection is the stack of positions taken and what is left unused one count, lowered when
// an item is taken and raised by the same amount when it is given back, so it stays within
// [0, volume] and cannot overflow.
#include "Search.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>

#include "Base/CheckedArithmetic.h"
#include "SearchBounds.h"

namespace Vantorel {

namespace {

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

using Kvetra::SaturatingAdd;

// The walk through the combinations and what it has found.
class TWalk {
  public:
    TWalk(std::span<const std::int64_t> sizes, std::int64_t volume, const TSolutionReport& report,
          std::uint64_t visitLimit, const TSearchTuning& tuning)
        : Sizes(sizes),
          Volume(volume),
          Report(report),
          VisitLimit(visitLimit),
          Tuning(tuning),
          Remaining(volume),
          Best(volume) {}

    // Walks on for at most maxSteps steps (a step takes an item, gives one back, or, without
    // bounds, passes over one that does not fit), with the bounds or without them. Returns true
    // when the search is over: the walk is done, the best reached the floor, or the visit limit is
    // used up (only the first two finish it).
    template <bool Bounded>
    bool Walk(std::uint64_t maxSteps);

    // Builds the bounds, which the walk uses from then on. Returns true when the best found so
    // far is already the least there can be.
    bool BringInBounds() {
        Bounds = std::make_unique<TSubsetBounds>(
            Sizes, Volume,
            TTableLimits{Tuning.MaxTabulatedSums, Tuning.MaxSplitSums, Tuning.MaxStepCells,
                         Tuning.MaxHeadSums, Tuning.HeadsAfter});
        Floor = Bounds->LeastRemainder(0, Volume);
        TablesCanGrow = Tuning.SumsPerGiveBack != 0;
        Stats.Finished = Best <= Floor;
        return Stats.Finished;
    }

    const TSearchStats& Result() const { return Stats; }
    std::int64_t BestSoFar() const { return Best; }

  private:
    std::span<const std::int64_t> Sizes;
    std::int64_t Volume;
    const TSolutionReport& Report;
    std::uint64_t VisitLimit;
    const TSearchTuning& Tuning;

    TSelection Selection;    // the positions taken on the current path
    std::int64_t Remaining;  // the volume less the sizes of the selection
    std::int64_t Best;       // the least left unused by any combination so far
    std::size_t Next = 0;    // the next position to try at the current depth
    TSearchStats Stats;
    // The search is over once Best reaches Floor: 0 (an exact fit) until the bounds come in,
    // then what they say the whole list can leave at least.
    std::int64_t Floor = 0;

    std::unique_ptr<TSubsetBounds> Bounds;
    // Building the tables may write Tuning.SumsPerGiveBack sums per item given back and per
    // kLookupsPerGiveBack totals looked up: a descent costs the same with or without them, while
    // every give-back is a cut they could sharpen. GiveBacks counts, stopping at the largest count
    // rather than wrapping.
    bool TablesCanGrow = false;
    std::uint64_t GiveBacks = 0;

    // Extends the tables when the work done allows it, and raises the floor with them. Returns
    // true when the best found so far has become the least there can be.
    bool GrowTables();
};

template <bool Bounded>
bool TWalk::Walk(std::uint64_t maxSteps) {
    // The loop works on local copies, which the compiler keeps in registers, and stores them back
    // when it stops.
    const std::span<const std::int64_t> sizes = Sizes;
    const std::size_t n = sizes.size();
    std::int64_t remaining = Remaining;
    std::int64_t best = Best;
    std::size_t next = Next;
    std::uint64_t visited = Stats.Visited;
    const std::uint64_t visitLimit = VisitLimit;
    std::int64_t floor = Floor;
    TSelection selection = std::move(Selection);
    bool over = false;
    std::uint64_t lookups = Bounded ? Bounds->Lookups() : 0;

    for (std::uint64_t step = 0; step < maxSteps; ++step) {
        const std::size_t position = next;
        bool giveBack = position == n;
        if constexpr (Bounded) {
            // The first position from next on whose item fits, and whether anything from there
            // on could still improve on the best.
            if (!giveBack && sizes[position] > remaining) {
                next = Bounds->FirstFitting(position, remaining);
                giveBack = next == n;
            }
            giveBack = giveBack || !Bounds->MayLeaveLess(next, remaining, best);
            // The exact bounds' look-ups are steps too, so that progress is told as often.
            step += Bounds->Lookups() - lookups;
            lookups = Bounds->Lookups();
        } else if (!giveBack && sizes[position] > remaining) {
            // Without bounds the walk is short: one position at a time costs less than a binary
            // search's unpredictable branches.
            next = position + 1;
            continue;
        }
        if (giveBack) {
            // Nothing more to report at this depth: give back the item taken last and go on after
            // it one depth up. Nothing taken means the whole walk is done.
            if (selection.empty()) {
                Stats.Finished = true;
                over = true;
                break;
            }
            const std::size_t last = selection.back();
            selection.pop_back();
            remaining += sizes[last];
            next = last + 1;
            if constexpr (Bounded) {
                // Runs of equal sizes can be long (a million files of one size): find its end
                // without walking it. (The plain walk is short; the check would cost it more than
                // it saves.)
                if (next < n && sizes[next] == sizes[last]) {
                    next = static_cast<std::size_t>(
                        std::upper_bound(sizes.begin() + static_cast<std::ptrdiff_t>(next),
                                         sizes.end(), sizes[last], std::greater<>()) -
                        sizes.begin());
                }
                if (TablesCanGrow) {
                    Best = best;
                    if (GrowTables()) {
                        over = true;
                        break;
                    }
                    floor = Floor;
                }
            }
            continue;
        }

        // Take the item: the selection is now the next combination in visiting order.
        selection.push_back(next);
        remaining -= sizes[next];
        ++next;
        if (visited != kNoVisitLimit) {
            ++visited;
        }
        if (remaining < best) {
            best = remaining;
            Report(remaining, selection);
            if (best <= floor) {
                Stats.Finished = true;
                over = true;
                break;
            }
        }
        if (visited == visitLimit) {
            over = true;
            break;
        }
    }

    Selection = std::move(selection);
    Remaining = remaining;
    Best = best;
    Next = next;
    Stats.Visited = visited;
    return over;
}

bool TWalk::GrowTables() {
    GiveBacks = SaturatingAdd<std::uint64_t>(GiveBacks, 1);
    const std::uint64_t work = Bounds->TabulationWork();
    const std::uint64_t lookups = Bounds->Lookups() / kLookupsPerGiveBack;
    TablesCanGrow = Bounds->Grow(
        Kvetra::SaturatingMul(SaturatingAdd(GiveBacks, lookups), Tuning.SumsPerGiveBack),
        Kvetra::SaturatingMul(lookups, Tuning.SumsPerGiveBack));
    if (Bounds->TabulationWork() == work) {
        return false;  // nothing was built
    }
    Floor = std::max(Floor, Bounds->LeastRemainder(0, Volume));
    Stats.Finished = Best <= Floor;
    return Stats.Finished;
}

}  // namespace

void SortLargestFirst(std::vector<TItem>& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const TItem& a, const TItem& b) { return a.Size > b.Size; });
}

std::vector<std::int64_t> SizesOf(const std::vector<TItem>& items) {
    std::vector<std::int64_t> sizes;
    sizes.reserve(items.size());
    for (const TItem& item : items) {
        sizes.push_back(item.Size);
    }
    return sizes;
}

TSearchStats SearchSubsets(std::span<const std::int64_t> sizes, std::int64_t volume,
                           const TSolutionReport& report, std::uint64_t visitLimit,
                           const TSearchTuning& tuning, const TSearchProgress& progress) {
    // Sorted largest first, the last size is the smallest: one pass checks both.
    if (!std::is_sorted(sizes.begin(), sizes.end(), std::greater<>())) {
        throw std::invalid_argument("the item sizes are not sorted largest first");
    }
    if (!sizes.empty() && sizes.back() < 0) {
        throw std::invalid_argument("an item size is negative");
    }

    const std::uint64_t plainSteps =
        SaturatingAdd(Kvetra::SaturatingMul<std::uint64_t>(tuning.PlainStepsPerItem, sizes.size()),
                      tuning.PlainSteps);

    TWalk walk(sizes, volume, report, visitLimit, tuning);
    // The walk goes in stretches of at most kProgressSteps steps when progress is told, so that it
    // is told between two of them; otherwise in one stretch without bounds and one with them.
    const std::uint64_t stretch = progress ? kProgressSteps : kNever;
    std::uint64_t sinceProgress = 0;
    const auto walkFor = [&](std::uint64_t steps, auto bounded) {
        while (steps > 0) {
            const std::uint64_t now = std::min(steps, stretch - sinceProgress);
            if (walk.Walk<decltype(bounded)::value>(now)) {
                return true;
            }
            steps = steps == kNever ? kNever : steps - now;
            sinceProgress += now;
            if (progress && sinceProgress == stretch) {
                progress(walk.Result().Visited, walk.BestSoFar());
                sinceProgress = 0;
            }
        }
        return false;
    };
    // Without bounds for as long as they would not pay for themselves, then with them to the end.
    if (!walkFor(plainSteps, std::false_type{}) && !walk.BringInBounds()) {
        walkFor(kNever, std::true_type{});
    }
    return walk.Result();
}

}  // namespace Vantorel
