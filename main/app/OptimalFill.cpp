#include "OptimalFill.h"

#include "Platform/Termination.h"
#include "console/SearchReports.h"

namespace Vantorel {
namespace {

// Thrown from the search's progress call to end it when a stop was asked for.
struct TStopped {};

}  // namespace

TFill FindOptimalFill(std::int64_t volume, std::vector<TItem>& items, const TFillDisplay& display) {
    SortLargestFirst(items);
    const std::vector<std::int64_t> sizes = SizesOf(items);
    TSelectionText lines;
    TSelection best;
    std::int64_t bestRemainder = volume;

    TSearchProgress progress = display.Progress;
    if (display.Stoppable) {
        progress = [&display](std::uint64_t visited, std::int64_t bestSoFar) {
            if (Kvetra::Platform::TStopRequest::Requested()) {
                throw TStopped{};
            }
            if (display.Progress) {
                display.Progress(visited, bestSoFar);
            }
        };
    }
    const auto report = [&](std::int64_t remainder, const TSelection& selection) {
        // The list takes the selection first, and gives it back if the report cannot be shown: it
        // never holds a selection that did not reach the screen, nor lags behind one that did.
        const Kvetra::Platform::TTerminationHold hold;
        best = selection;
        bestRemainder = remainder;
        if (display.List != nullptr) {
            display.List->Stage(selection);
        }
        if (!display.Brief) {
            try {
                PrintSolution(remainder, selection, items, &lines);
            } catch (...) {
                if (display.List != nullptr) {
                    display.List->Unstage();
                }
                throw;
            }
        }
        if (display.List != nullptr) {
            display.List->Commit();
        }
    };

    TFill fill;
    try {
        SearchSubsets(sizes, volume, report, kNoVisitLimit, {}, progress);
    } catch (const TStopped&) {
        fill.Finished = false;
    }
    if (display.Brief && !best.empty()) {
        PrintSolution(bestRemainder, best, items);
    }
    fill.Best = std::move(best);
    return fill;
}

}  // namespace Vantorel
