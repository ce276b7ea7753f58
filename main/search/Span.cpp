// Planning a whole collection onto as few media as possible.
//
// The first plan is first-fit decreasing, made at once, then best-fit decreasing; the better one
// is kept (SpanFit.cpp). The lower bound (SpanBounds.cpp) says how far it may be from the fewest.
// While the plan has more media than the bound, the search for one with a medium fewer takes turns
// within one budget of steps:
// - moving and swapping items between media to empty one of them (SpanExchange.cpp), from the best
//   plan each time it changes;
// - on small collections, the exact search for a packing onto one medium fewer (SpanPacking.cpp),
//   once for each count of media, with a third of what is left: it may find that packing, or prove
//   that none exists, and then the plan is minimal;
// - minimum bin slack (SpanSlack.cpp) with the items in a perturbed order, a new order each round;
//   a packing it makes with as many media as the best one is handed to the exchange, which often
//   gets a medium fewer out of it.
// Each better plan is told to the observer as it is found. At the end the media are put in the
// order of fill (SpanOrder.cpp), and the items of size 0 join medium 1.
//
// The planning works on the items that fit (from 1 byte to the volume), a contiguous part of the
// sorted list, by their index in that part, 32 bits each.
#include "Span.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

#include "Base/CheckedArithmetic.h"
#include "SpanBounds.h"
#include "SpanExchange.h"
#include "SpanFit.h"
#include "SpanOrder.h"
#include "SpanPacking.h"
#include "SpanSlack.h"

namespace Vantorel {

void TSpanObserver::Improved(const TSpanStatus&) {}
void TSpanObserver::Working(const TSpanStatus&) {}

bool TSpanObserver::StopRequested() {
    return false;
}

std::uint64_t TSpanTuning::StepsFor(std::size_t items) const {
    const std::uint64_t steps =
        Kvetra::SaturatingAdd(BaseSteps, Kvetra::SaturatingMul<std::uint64_t>(StepsPerItem, items));
    return std::min(steps, MaxSteps);
}

namespace {

// Up to this many items, the exact search tries every way to complete a medium.
constexpr std::size_t kEveryCompletionItems = 24;

// The search for fewer media, on the items that fit.
class TPlanner {
  public:
    TPlanner(std::span<const std::int64_t> sizes, std::int64_t capacity, TSpanObserver& observer,
             const TSpanTuning& tuning)
        : Sizes(sizes), Capacity(capacity), Observer(observer), Tuning(tuning) {}

    // The best packing found, its bound and what found it.
    TPacking Best;
    std::size_t Bound = 0;
    ESpanMethod Method = ESpanMethod::FirstFit;
    std::size_t FirstFitMedia = 0;
    std::size_t BestFitMedia = 0;
    bool Stopped = false;

    void Plan();

  private:
    TSpanStatus Status(ESpanMethod working) const { return {Best.Count(), Bound, working}; }
    void Working(ESpanMethod method) {
        Current = method;
        Observer.Working(Status(method));
    }
    void Take(TPacking packing, ESpanMethod method) {
        Best = std::move(packing);
        Method = method;
        Observer.Improved(Status(method));
    }
    void Search(TStepBudget& budget);

    std::span<const std::int64_t> Sizes;
    std::int64_t Capacity;
    TSpanObserver& Observer;
    const TSpanTuning& Tuning;
    ESpanMethod Current = ESpanMethod::FirstFit;
};

void TPlanner::Plan() {
    Working(ESpanMethod::FirstFit);
    Take(FirstFitDecreasing(Sizes, Capacity), ESpanMethod::FirstFit);
    FirstFitMedia = Best.Count();
    TStepBudget budget(Tuning.StepsFor(Sizes.size()), [this] {
        Observer.Working(Status(Current));
        return Observer.StopRequested();
    });
    if (Observer.StopRequested()) {
        Stopped = true;
        return;
    }
    Working(ESpanMethod::BestFit);
    TPacking bestFit = BestFitDecreasing(Sizes, Capacity, &budget);
    if (budget.Stopped()) {
        Stopped = true;  // best fit did not place every item: first fit's plan stands
        return;
    }
    BestFitMedia = bestFit.Count();
    if (bestFit.Count() < Best.Count()) {
        Take(std::move(bestFit), ESpanMethod::BestFit);
    }
    Working(ESpanMethod::Bound);
    Bound = MediaLowerBound(Sizes, Capacity, Best.Count(), 48, &budget);
    if (Best.Count() > Bound) {
        Search(budget);
    }
    Stopped = budget.Stopped();
}

void TPlanner::Search(TStepBudget& budget) {
    const std::size_t n = Sizes.size();
    bool exchangeFresh = true;     // the best packing changed since the exchange last tried it
    std::size_t exactTriedAt = 0;  // the count of media the exact search last tried to beat
    std::uint64_t round = 0;       // of minimum bin slack
    while (Best.Count() > Bound && !budget.Exhausted()) {
        const std::size_t count = Best.Count();
        if (exchangeFresh) {
            exchangeFresh = false;
            Working(ESpanMethod::Exchange);
            const std::uint64_t share = budget.Left() / 4;
            TStepBudget part = budget.Part(share);
            // In place: without a packing with fewer media, it leaves one with as many.
            const bool reduced = ReduceByExchange(Sizes, Capacity, Best, part);
            budget.Settle(share, part);
            if (reduced) {
                Method = ESpanMethod::Exchange;
                Observer.Improved(Status(Method));
                exchangeFresh = true;
                continue;
            }
        }
        if (n <= Tuning.ExactItems && exactTriedAt != count) {
            exactTriedAt = count;
            Working(ESpanMethod::Exact);
            const std::uint64_t share = budget.Left() / 3;
            TStepBudget part = budget.Part(share);
            // Few items have few ways to complete a medium: all of them are tried, so that a
            // failure proves that no packing exists.
            TPackTuning exact;
            if (n <= kEveryCompletionItems) {
                exact.CompletionsPerMedium = std::size_t{1} << 20;
            }
            const TPackResult packed = PackOntoMedia(Sizes, Capacity, count - 1, part, exact);
            budget.Settle(share, part);
            if (packed.Outcome == EPackOutcome::Packed) {
                TPacking packing;
                for (const TSelection& medium : packed.Media) {
                    std::vector<std::uint32_t> items;
                    std::int64_t load = 0;
                    for (const std::size_t i : medium) {
                        items.push_back(static_cast<std::uint32_t>(i));
                        load += Sizes[i];
                    }
                    packing.Add(std::move(items), load);
                }
                Take(std::move(packing), ESpanMethod::Exact);
                exchangeFresh = true;
                continue;
            }
            if (packed.Outcome == EPackOutcome::Impossible) {
                Bound = count;  // proved: no packing onto fewer exists
                Observer.Working(Status(ESpanMethod::Exact));
                break;
            }
        }
        if (n > Tuning.SlackItems) {
            break;  // nothing else to try on a collection this large
        }
        Working(ESpanMethod::MinimumSlack);
        const std::vector<std::uint32_t> order = PerturbedOrder(Sizes, round++);
        if (!budget.Spend(n)) {
            break;
        }
        std::optional<TPacking> built = MinimumSlackPacking(Sizes, Capacity, order, count, budget);
        if (!built) {
            continue;
        }
        if (built->Count() < count) {
            Take(std::move(*built), ESpanMethod::MinimumSlack);
            exchangeFresh = true;
            continue;
        }
        // As many media as the best: the exchange may get one fewer out of it.
        Working(ESpanMethod::Exchange);
        const std::uint64_t share = budget.Left() / 8;
        TStepBudget part = budget.Part(share);
        const bool reduced = ReduceByExchange(Sizes, Capacity, *built, part);
        budget.Settle(share, part);
        if (reduced) {
            Take(std::move(*built), ESpanMethod::MinimumSlack);
            exchangeFresh = true;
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
    // Largest first: the items too large, then those that fit, then the empty ones.
    const auto first = static_cast<std::size_t>(
        std::partition_point(sizes.begin(), sizes.end(),
                             [volume](std::int64_t s) { return s > volume; }) -
        sizes.begin());
    const auto end = static_cast<std::size_t>(
        std::partition_point(sizes.begin(), sizes.end(), [](std::int64_t s) { return s > 0; }) -
        sizes.begin());
    const std::span<const std::int64_t> fitting = sizes.subspan(first, end - first);
    if (fitting.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("too many items to plan");
    }
    std::int64_t total = 0;
    for (const std::int64_t size : fitting) {
        if (!Kvetra::CheckedAdd(total, size, &total)) {
            throw std::overflow_error("the items to place add up to more than 64 bits can hold");
        }
    }

    TSpanPlan plan;
    plan.Volume = volume;
    for (std::size_t i = 0; i < first; ++i) {
        plan.Oversized.push_back(i);
    }
    plan.EmptyItems = sizes.size() - end;

    TPlanner planner(fitting, volume, observer, tuning);
    if (!fitting.empty()) {
        planner.Plan();
    }
    TPacking& packing = planner.Best;
    OrderByFill(fitting, volume, packing);
    for (std::size_t k = 0; k < packing.Count(); ++k) {
        TMedium medium;
        medium.Items.reserve(packing.Media[k].size());
        for (const std::uint32_t i : packing.Media[k]) {
            medium.Items.push_back(first + i);
        }
        medium.Total = packing.Loads[k];
        plan.Media.push_back(std::move(medium));
        std::vector<std::uint32_t>().swap(packing.Media[k]);  // the memory goes as it is copied
    }
    if (plan.EmptyItems > 0) {
        if (plan.Media.empty()) {
            plan.Media.emplace_back();
        }
        for (std::size_t i = end; i < sizes.size(); ++i) {
            plan.Media[0].Items.push_back(i);
        }
    }
    // Order by fill may have emptied a medium; the bound never exceeds the plan.
    plan.LowerBound = std::min(std::max<std::size_t>(planner.Bound, plan.EmptyItems > 0 ? 1 : 0),
                               plan.Media.size());
    plan.Method = planner.Method;
    plan.FirstFitMedia = planner.FirstFitMedia;
    plan.BestFitMedia = planner.BestFitMedia;
    plan.Stopped = planner.Stopped;
    return plan;
}

}  // namespace Vantorel
