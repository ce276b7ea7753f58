// A whole collection onto as few media as possible: a first complete plan at once, a lower bound
// on how many media any arrangement needs, and better plans searched for within a budget of steps
// until the plan reaches the bound or the budget is spent.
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

// What found a plan, or what the planning is doing.
enum class ESpanMethod {
    FirstFit,      // first-fit decreasing: each item, largest first, onto the first medium it fits
    BestFit,       // best-fit decreasing: onto the medium it leaves the least room on
    Exchange,      // moving and swapping items between media to empty one of them
    MinimumSlack,  // media built one at a time, each as full as a bounded search makes it
    Exact,         // an exact search for a packing onto one medium fewer (small collections)
    Bound,         // working out the lower bound
};

// A plan for a whole collection. Every item no larger than the volume is on exactly one medium;
// the larger ones are on none.
struct TSpanPlan {
    std::int64_t Volume = 0;
    // The media in the order to fill them: no medium holds more than the one before it, and no
    // item on a medium would fit into the room left on any medium before it.
    std::vector<TMedium> Media;
    // Positions of the items larger than the volume, placed nowhere, in increasing order.
    std::vector<std::size_t> Oversized;
    // How many items of size 0 there are; they are all on medium 1.
    std::size_t EmptyItems = 0;
    // No arrangement of the items on media of this volume uses fewer media than this: the greatest
    // of the bounds MediaLowerBound computes, or the plan's own count when an exact search proved
    // that one medium fewer cannot hold the items. Media.size() == LowerBound means the plan is
    // proven minimal; never more than Media.size().
    std::size_t LowerBound = 0;
    // What found a plan with as few media as this one.
    ESpanMethod Method = ESpanMethod::FirstFit;
    // The media that first-fit decreasing and best-fit decreasing used on the same items, which the
    // plan never exceeds (BestFitMedia is 0 when a stop came before best fit had placed them all).
    std::size_t FirstFitMedia = 0;
    std::size_t BestFitMedia = 0;
    // True when a stop was requested (see TSpanObserver) before the search for fewer media ended
    // on its own: the plan is complete, the best found so far.
    bool Stopped = false;
};

// How far the planning has got.
struct TSpanStatus {
    std::size_t Media = 0;  // media of the best complete plan so far (0 before the first)
    std::size_t Bound = 0;  // the lower bound known so far (0 before it is worked out)
    ESpanMethod Method = ESpanMethod::FirstFit;  // what found that plan, or what is at work
};

// What PlanSpan tells while it works. Every call is made on the caller's thread. A call may throw:
// the exception passes out of PlanSpan.
class TSpanObserver {
  public:
    virtual ~TSpanObserver() = default;

    // A complete plan with fewer media than every one before it was found (the first plan too):
    // status.Media media, by status.Method; status.Bound is the bound known at that moment.
    virtual void Improved(const TSpanStatus& status);

    // How far the work has got: the best plan's media, the bound, and what is at work now. Called
    // when a method starts and then about every few milliseconds of work.
    virtual void Working(const TSpanStatus& status);

    // Polled at least as often as Working: true ends the search, and PlanSpan returns the best
    // complete plan found so far, marked Stopped. The first plan (first-fit decreasing) is always
    // made in full, stop or not.
    virtual bool StopRequested();
};

// How much effort the search for fewer media may spend: a budget of steps rather than of time, so
// that the same collection always gets the same plan. The defaults kept every plan of the
// benchmark within 0.4 s, for 5,000 items as for 100,000, on a machine of the kind CI uses, below
// half the targets of 1 s and 3 s (bench/README.md has the measurements).
struct TSpanTuning {
    // Steps the search for fewer media may take: BaseSteps, and StepsPerItem for every item that
    // fits, at most MaxSteps. A step is an item looked at or moved, a candidate weighed, a node of
    // a search visited: about 10 to 30 ns each.
    std::uint64_t BaseSteps = 20'000'000;
    std::uint64_t StepsPerItem = 200;
    std::uint64_t MaxSteps = 300'000'000;
    // Collections of up to this many items that fit also get the exact search for a packing onto
    // one medium fewer, which may prove the plan minimal.
    std::size_t ExactItems = 1000;
    // Collections of up to this many items that fit get the minimum bin slack rounds.
    std::size_t SlackItems = 50'000;
    // The steps of the whole search: BaseSteps + StepsPerItem * items, at most MaxSteps.
    std::uint64_t StepsFor(std::size_t items) const;
};

// Plans the items of the sorted list `sizes` (largest first, none negative, as SortLargestFirst
// leaves them) onto media of `volume` bytes (at least 1).
//
// The first plan is the better of first-fit decreasing and best-fit decreasing (fewer media; first
// fit on a tie), so the plan never uses more media than either. When it uses more media than the
// lower bound (MediaLowerBound), the search for a plan with fewer goes on, within tuning's steps:
// moving and swapping items between media to empty one, media built one at a time by minimum bin
// slack with perturbed item orders, and on small collections an exact search, which may also prove
// that no plan with fewer media exists (and then raises the bound to the plan's count). It ends
// when the plan reaches the bound, when the steps are spent, or when a stop is requested.
//
// The media of the final plan are then put in order of fill (see TSpanPlan::Media): a pass that
// settles media one at a time, the fullest first, and moves onto each the largest items of the
// media not yet settled that still fit; it never adds a medium and may empty one.
//
// Items of size 0 fit anywhere: they all go onto medium 1 (a medium of their own when nothing else
// fits). Items larger than the volume are placed nowhere. Throws std::invalid_argument when the
// sizes are not sorted or one is negative, or the volume is below 1; std::overflow_error when the
// items that fit add up to more than 64 bits hold; std::length_error beyond 2^32 - 1 items.
TSpanPlan PlanSpan(std::span<const std::int64_t> sizes, std::int64_t volume,
                   TSpanObserver& observer, const TSpanTuning& tuning = {});

}  // namespace Vantorel
