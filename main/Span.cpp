// Planning a whole collection onto several media.
//
// Filling: medium after medium, each the best fill (SearchSubsets) of the items not yet placed.
// The first medium searches the whole list, exactly as the single-medium search does.
//
// Bound: Martello and Toth's L2. For a threshold a (0 or the size of an item no larger than half
// the capacity C), the items larger than C/2 each need a medium of their own; those of them no
// larger than C - a leave room that only items from a to C/2 could use, and whatever those items
// bring beyond that room needs further media, at least their excess over the room divided by C.
// The best threshold gives the bound; it is never below the total divided by C. The best fill of
// medium 1 (the most any medium can hold, since it is the best over every item) is a capacity as
// valid as the volume and often a smaller one, so the bound is worked out for both.
//
// Improvement: when the plan has more media than the bound, the items of its last j media (j = 2,
// 3, ... up to all media but the first, at most MaxWindowMedia) are packed anew onto j - 1 media
// (SpanPacking.cpp), the budget shared out so that larger windows get what smaller ones leave.
// Each success shortens the plan by a medium and the search starts again from the new plan. What
// budget is left then goes to packing every item onto one medium fewer, medium 1's included.
#include "Span.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "Base/CheckedArithmetic.h"
#include "Search.h"
#include "SpanPacking.h"

namespace Vantorel {

void TSpanObserver::MediumStarted(std::size_t, std::size_t, std::int64_t) {}
void TSpanObserver::Report(std::size_t, std::int64_t, const TSelection&) {}
void TSpanObserver::MediumFinished(std::size_t, const TMedium&) {}
void TSpanObserver::ImprovementStarted(std::size_t, std::size_t) {}
void TSpanObserver::Searching(std::size_t, std::uint64_t, std::int64_t) {}

bool TSpanObserver::StopRequested() {
    return false;
}

std::size_t MediaLowerBound(std::span<const std::int64_t> sizes, std::int64_t capacity) {
    __extension__ using TWide = __int128;
    // Sorted largest first: the positive sizes come first, those above half the capacity first of
    // all.
    const auto end = static_cast<std::size_t>(
        std::partition_point(sizes.begin(), sizes.end(), [](std::int64_t s) { return s > 0; }) -
        sizes.begin());
    const auto large = static_cast<std::size_t>(
        std::partition_point(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(end),
                             [capacity](std::int64_t s) { return s > capacity - s; }) -
        sizes.begin());
    if (end == 0) {
        return 0;
    }
    std::size_t best = 0;
    TWide room = 0;   // the room left by the large items no larger than C - a
    TWide small = 0;  // the total of the small items no smaller than a
    const auto evaluate = [&] {
        std::size_t bound = large;
        if (small > room) {
            bound += static_cast<std::size_t>((small - room + capacity - 1) / capacity);
        }
        best = std::max(best, bound);
    };
    std::size_t from = large;  // the large items from here on are no larger than C - a
    std::size_t to = large;    // the small items before here are no smaller than a
    // Thresholds from the largest small size down: both sets only grow.
    while (to < end) {
        const std::int64_t threshold = sizes[to];
        while (to < end && sizes[to] >= threshold) {
            small += sizes[to];
            ++to;
        }
        while (from > 0 && sizes[from - 1] <= capacity - threshold) {
            --from;
            room += capacity - sizes[from];
        }
        evaluate();
    }
    // Threshold 0: every large item's room counts.
    while (from > 0) {
        --from;
        room += capacity - sizes[from];
    }
    evaluate();
    return best;
}

namespace {

// The total of the sizes at positions, or std::overflow_error.
std::int64_t TotalOf(std::span<const std::int64_t> sizes, std::span<const std::size_t> positions) {
    std::int64_t total = 0;
    for (const std::size_t position : positions) {
        if (!Kvetra::CheckedAdd(total, sizes[position], &total)) {
            throw std::overflow_error("the items to place add up to more than 64 bits can hold");
        }
    }
    return total;
}

// Packs the items of the last media of plan anew onto one medium fewer, over and over, within the
// budget; keeps every plan it finds. `fitting` holds the sizes of every item placed but those of
// size 0.
void Improve(std::span<const std::int64_t> sizes, std::span<const std::int64_t> fitting,
             std::int64_t capacity, TSpanPlan& plan, TSpanObserver& observer,
             const TSpanTuning& tuning) {
    bool stopped = false;
    const auto stop = [&] {
        stopped = stopped || observer.StopRequested();
        return stopped;
    };
    TStepBudget budget(tuning.ImprovementSteps, stop);
    while (plan.Media.size() > plan.LowerBound && !budget.Exhausted() && !stopped) {
        const std::size_t m = plan.Media.size();
        const std::size_t widest = std::min(m - 1, tuning.MaxWindowMedia);
        bool improved = false;
        for (std::size_t j = 2; j <= widest && !improved && !budget.Exhausted() && !stopped; ++j) {
            TSelection window;
            for (std::size_t k = m - j; k < m; ++k) {
                window.insert(window.end(), plan.Media[k].Items.begin(), plan.Media[k].Items.end());
            }
            std::sort(window.begin(), window.end());
            std::vector<std::int64_t> windowSizes;
            windowSizes.reserve(window.size());
            for (const std::size_t position : window) {
                windowSizes.push_back(sizes[position]);
            }
            // An equal share of what is left for this window and each wider one still to come.
            const std::uint64_t share = budget.Left() / (widest - j + 1);
            TStepBudget attempt(share, stop);
            const TPackResult packed = PackOntoMedia(windowSizes, capacity, j - 1, attempt, tuning);
            if (!budget.Spend(share - attempt.Left())) {
                break;
            }
            if (packed.Outcome == EPackOutcome::Packed) {
                plan.Media.resize(m - j);
                for (const TSelection& medium : packed.Media) {
                    TMedium placed;
                    for (const std::size_t i : medium) {
                        placed.Items.push_back(window[i]);
                        placed.Total += sizes[window[i]];  // at most the capacity
                    }
                    plan.Media.push_back(std::move(placed));
                }
                plan.FirstChanged = std::min(plan.FirstChanged, m - j);
                improved = true;
            } else if (packed.Outcome == EPackOutcome::Impossible && j == m - 1) {
                // Every medium but the first was packed anew, and nothing fewer exists.
                plan.FewerNeedAnotherFirst = true;
            }
        }
        if (!improved) {
            break;
        }
    }
    // Every item, medium 1's too, onto one medium fewer: the answer says what no plan that keeps
    // medium 1 could.
    if (plan.Media.size() > plan.LowerBound && !budget.Exhausted() && !stopped) {
        TStepBudget attempt(budget.Left(), stop);
        const TPackResult packed =
            PackOntoMedia(fitting, capacity, plan.Media.size() - 1, attempt, tuning);
        if (packed.Outcome == EPackOutcome::Impossible) {
            plan.Minimal = true;
            plan.FewerNeedAnotherFirst = true;
        } else if (packed.Outcome == EPackOutcome::Packed) {
            plan.FewerWithAnotherFirst = true;
        }
    }
}

}  // namespace

TSpanPlan PlanSpan(std::span<const std::int64_t> sizes, std::int64_t volume,
                   TSpanObserver& observer, const TSpanTuning& tuning) {
    if (volume < 1) {
        throw std::invalid_argument("the volume must be at least 1");
    }
    if (!std::is_sorted(sizes.begin(), sizes.end(), std::greater<>())) {
        throw std::invalid_argument("the item sizes are not sorted largest first");
    }
    if (!sizes.empty() && sizes.back() < 0) {
        throw std::invalid_argument("an item size is negative");
    }

    TSpanPlan plan;
    plan.Volume = volume;
    TSelection unplaced;  // positions of the items from 1 byte to the volume not yet placed
    TSelection empty;     // positions of the items of size 0
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] > volume) {
            plan.Oversized.push_back(i);
        } else if (sizes[i] == 0) {
            empty.push_back(i);
        } else {
            unplaced.push_back(i);
        }
    }
    plan.EmptyItems = empty.size();
    // Checked once, before anything is shown: every later total is part of this one.
    std::int64_t left = TotalOf(sizes, unplaced);
    std::vector<std::int64_t> fitting;
    fitting.reserve(unplaced.size());
    for (const std::size_t position : unplaced) {
        fitting.push_back(sizes[position]);
    }

    TSelection all(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        all[i] = i;
    }
    std::vector<std::int64_t> candidates;
    TSelection selection;
    std::int64_t bestFill = 0;  // the best fill of medium 1, the most any medium can hold
    while (!unplaced.empty() || (plan.Media.empty() && !empty.empty())) {
        if (observer.StopRequested()) {
            plan.Stopped = true;
            break;
        }
        const bool first = plan.Media.empty();
        const std::size_t medium = plan.Media.size() + 1;
        // Medium 1 searches the whole list, as the single-medium search does.
        const TSelection& positions = first ? all : unplaced;
        observer.MediumStarted(medium, unplaced.size() + (first ? empty.size() : 0), left);
        candidates.clear();
        for (const std::size_t position : positions) {
            candidates.push_back(sizes[position]);
        }
        selection.clear();
        std::int64_t remainder = volume;
        SearchSubsets(
            candidates, volume,
            [&](std::int64_t r, const TSelection& found) {
                selection.clear();
                for (const std::size_t i : found) {
                    selection.push_back(positions[i]);
                }
                remainder = r;
                observer.Report(medium, r, selection);
            },
            kNoVisitLimit, {},
            [&](std::uint64_t visited, std::int64_t best) {
                observer.Searching(medium, visited, best);
            });

        TMedium contents;
        contents.Items = selection;
        contents.Total = volume - remainder;
        if (first) {
            bestFill = contents.Total;
            // The search never reports an item of size 0 (one always adds nothing to a combination
            // seen just before it), and they come last in the list.
            contents.Items.insert(contents.Items.end(), empty.begin(), empty.end());
        }
        // Both lists are in increasing order: keep what the medium did not take.
        TSelection rest;
        rest.reserve(unplaced.size());
        std::set_difference(unplaced.begin(), unplaced.end(), contents.Items.begin(),
                            contents.Items.end(), std::back_inserter(rest));
        unplaced.swap(rest);
        left -= contents.Total;
        observer.MediumFinished(medium, contents);
        plan.Media.push_back(std::move(contents));
    }
    plan.SequentialMedia = plan.Media.size();
    plan.FirstChanged = plan.Media.size();
    if (plan.Stopped) {
        return plan;
    }

    plan.LowerBound = MediaLowerBound(fitting, volume);
    if (bestFill > 0) {
        plan.LowerBound = std::max(plan.LowerBound, MediaLowerBound(fitting, bestFill));
    }
    if (plan.LowerBound == 0 && !empty.empty()) {
        plan.LowerBound = 1;  // items of size 0 alone still need a medium
    }
    if (plan.Media.size() > plan.LowerBound) {
        observer.ImprovementStarted(plan.Media.size(), plan.LowerBound);
        Improve(sizes, fitting, bestFill, plan, observer, tuning);
    }
    plan.Minimal = plan.Minimal || plan.Media.size() <= plan.LowerBound;
    return plan;
}

}  // namespace Vantorel
