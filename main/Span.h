// A whole collection onto several media: each medium filled in turn as well as the items left
// allow, a lower bound on how many media any arrangement needs, and a bounded search for a plan
// with fewer media when filling one after another used more than that bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Item.h"

namespace Vantorel {

// One medium of a plan: the positions of its items in the sorted item list, in increasing order
// (so largest first), and their total, at most the volume.
struct TMedium {
    TSelection Items;
    std::int64_t Total = 0;
};

// A plan for a whole collection. Every item no larger than the volume is on exactly one medium;
// the larger ones are on none.
struct TSpanPlan {
    std::int64_t Volume = 0;
    std::vector<TMedium> Media;
    // Positions of the items larger than the volume, placed nowhere, in increasing order.
    std::vector<std::size_t> Oversized;
    // How many items of size 0 there are; they are all on medium 1 (see PlanSpan).
    std::size_t EmptyItems = 0;
    // How many media filling one medium after another used. Media.size() is smaller when the
    // improvement found a plan with fewer.
    std::size_t SequentialMedia = 0;
    // The index (from 0) of the first medium that differs from the one-after-another filling;
    // Media.size() when the plan is that filling. Media before it are each the best fill of the
    // items left when they were filled; medium 1 (index 0) always is.
    std::size_t FirstChanged = 0;
    // No arrangement of the items on media of this volume uses fewer media than this.
    std::size_t LowerBound = 0;
    // True when no arrangement at all uses fewer media than this plan: it uses as many as the
    // lower bound, or an exact packing of every item onto one medium fewer proved that impossible.
    bool Minimal = false;
    // True when the improvement proved that no plan that keeps medium 1 as it is can use fewer
    // media than this plan does: it tried every arrangement of the other media's items.
    bool FewerNeedAnotherFirst = false;
    // True when the improvement found a packing of every item onto one medium fewer, which this
    // plan does not take as it keeps medium 1 (with FewerNeedAnotherFirst, no packing onto fewer
    // keeps medium 1).
    bool FewerWithAnotherFirst = false;
    // True when a stop was requested before every item was placed (see TSpanObserver): Media then
    // holds the media filled so far and the bound and the improvement are not worked out.
    bool Stopped = false;
};

// What PlanSpan tells while it works. Every call is made on the caller's thread, in this order:
// for each medium k from 1, MediumStarted, then any number of Report calls, then MediumFinished;
// after the last medium, ImprovementStarted when a search for fewer media follows. A call may
// throw: the exception passes out of PlanSpan, which then has changed nothing outside.
class TSpanObserver {
  public:
    virtual ~TSpanObserver() = default;

    // Medium `medium` (from 1) is about to be searched; `unplaced` is how many items that fit are
    // still to be placed (for medium 1, the items of size 0 too) and `total` their total size.
    virtual void MediumStarted(std::size_t medium, std::size_t unplaced, std::int64_t total);

    // The search for medium `medium` found a combination that leaves `remainder` bytes unused, less
    // than any before it on this medium; `selection` holds positions in the whole sorted item list
    // and changes once the call returns. Exactly the reports that SearchSubsets makes over the
    // items left, in its order.
    virtual void Report(std::size_t medium, std::int64_t remainder, const TSelection& selection);

    // How far the search for medium `medium` has got, as SearchSubsets tells it (TSearchProgress):
    // about every kProgressSteps steps, the combinations visited and the least left unused so far.
    virtual void Searching(std::size_t medium, std::uint64_t visited, std::int64_t best);

    // The search for medium `medium` is over and `contents` is what the medium holds: its last
    // report, and on medium 1 also every item of size 0.
    virtual void MediumFinished(std::size_t medium, const TMedium& contents);

    // Filling one medium after another used `media` media, more than the lower bound `bound`:
    // a bounded search for a plan with fewer follows.
    virtual void ImprovementStarted(std::size_t media, std::size_t bound);

    // Polled before each medium and often during the search for fewer media: true ends the work
    // early (the plan is then marked Stopped, or, during the improvement, keeps what it has).
    virtual bool StopRequested();
};

// How much effort the search for fewer media may spend. The defaults keep it within about a fifth
// of a second on a machine of the kind CI uses, whatever the collection.
struct TSpanTuning {
    // Steps that the whole search for fewer media may take: an item looked at, a subset total
    // made or sorted, a way to complete a medium considered, or an eighth of a combination that
    // SearchSubsets visits. Measured at about 10 ns each on every path (bench/README.md).
    std::uint64_t ImprovementSteps = 20'000'000;
    // The most media at the end of the plan whose items are packed anew at once.
    std::size_t MaxWindowMedia = 16;
    // The most ways to complete one medium that are tried, the best first.
    std::size_t CompletionsPerMedium = 64;
    // Up to this many items to complete a medium from, every way to complete it is found by
    // meeting in the middle (2^(n/2) sums for each half); more items are searched by SearchSubsets.
    std::size_t ExactCompletionItems = 32;
};

// Plans the items of the sorted list `sizes` (largest first, none negative, as SortLargestFirst
// leaves them) onto media of `volume` bytes (at least 1).
//
// Medium 1 is SearchSubsets over the whole list, exactly the single-medium search: the same
// reports, in the same order, and its last report is what it holds. Each later medium is
// SearchSubsets over the items of size 1 to `volume` that are not yet placed, still largest first,
// and holds that search's last report, the best fill of what was left. This goes on until every
// such item is placed; each medium takes at least one. Items of size 0 fit anywhere but never make
// a combination better, so no search reports them: they all go onto medium 1, after its search,
// so that they are placed exactly once whatever the rest does. When every item that fits has size
// 0, medium 1 holds them alone. Items larger than the volume are placed nowhere.
//
// Then the lower bound (MediaLowerBound, also with the capacity of the best fill of medium 1,
// which no medium can exceed). When the plan uses more media than that, a bounded search tries to
// pack the items of the last few media onto one medium fewer (see SpanPacking.h), repeatedly, and
// keeps each plan it finds; it never changes medium 1, nor any medium before the ones it packs
// anew. If the plan still uses more media than the bound, what is left of the budget goes to
// packing every item (medium 1's too) onto one medium fewer, which may prove the plan minimal or
// show that only another medium 1 allows fewer media; that plan is not taken. Throws
// std::invalid_argument when the sizes are not sorted or one is negative, or the volume is below 1.
TSpanPlan PlanSpan(std::span<const std::int64_t> sizes, std::int64_t volume,
                   TSpanObserver& observer, const TSpanTuning& tuning = {});

// A lower bound on the number of media of `capacity` bytes that any arrangement of the positive
// sizes among `sizes` needs (sizes largest first, all at most capacity; zeros are ignored): the
// greatest of Martello and Toth's bound L2 over every threshold, which counts the items larger
// than half the capacity (no two share a medium), the room they leave, and the total of the
// others. It is never below the total divided by the capacity, rounded up. 0 for no positive size.
std::size_t MediaLowerBound(std::span<const std::int64_t> sizes, std::int64_t capacity);

}  // namespace Vantorel
