// What planning several media shows on the console: each medium announced before its search, its
// reports in the single-medium form, and a summary of the plan at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Item.h"
#include "SearchReports.h"
#include "Span.h"

namespace Vantorel {

// Announces medium `medium` (from 1) before its search: a header with its number, then how many
// items are still to be placed and their total.
void PrintMediumAnnouncement(std::size_t medium, std::size_t unplaced, std::int64_t total);

// Says that filling one medium after another used `media` media, more than the lower bound
// `bound`, and that a search for fewer follows.
void PrintImprovementStart(std::size_t media, std::size_t bound);

// Shows the end of a plan of the sorted `items`. When the plan differs from filling one medium
// after another, first every medium from the first that differs, in the form of a report (header,
// space left unused, names, total). Then, between two lines of hyphens: one line per medium (its
// number, how many items, their total, the space left unused), the items of size 0 added to
// medium 1 and the items placed nowhere when there are any, how many media filling one after
// another took when the plan is better, how many media the plan uses, and the lower bound with
// what it says of the plan. A stopped plan says that not every item is placed instead of the bound.
void PrintSpanSummary(const TSpanPlan& plan, const std::vector<TItem>& items);

// Shows the work of PlanSpan on the console: announcements, every report through PrintSolution
// with the names of the whole sorted list, and the start of the search for fewer media. A driver
// that also writes lists of the media derives from it and calls these from its own overrides.
class TConsoleSpanObserver : public TSpanObserver {
  public:
    // items is the sorted list the plan's positions refer to; it must outlive the observer.
    explicit TConsoleSpanObserver(const std::vector<TItem>& items) : Items(items) {}

    void MediumStarted(std::size_t medium, std::size_t unplaced, std::int64_t total) override;
    void Report(std::size_t medium, std::int64_t remainder, const TSelection& selection) override;
    void ImprovementStarted(std::size_t media, std::size_t bound) override;

  protected:
    const std::vector<TItem>& Items;

  private:
    TSelectionText Lines;
};

// Sorts items largest first, plans them onto media of `volume` bytes (at least 1) showing the work
// on the console through `observer` (built on the same items), then shows the summary. Returns the
// plan, whose positions refer to the sorted items.
TSpanPlan SpanOntoMedia(std::int64_t volume, std::vector<TItem>& items,
                        TConsoleSpanObserver& observer, const TSpanTuning& tuning = {});

// The same with an observer that only shows the work on the console.
TSpanPlan SpanOntoMedia(std::int64_t volume, std::vector<TItem>& items);

}  // namespace Vantorel
