// The search for one medium as a run shows it: the reports on the console, the list file kept in
// step with them, and an early end when the user asks for one.
#pragma once

#include <cstdint>
#include <vector>

#include "lists/SelectionList.h"
#include "search/Item.h"
#include "search/Search.h"

namespace Vantorel {

struct TFillDisplay {
    // Kept with the reports, when given: it holds the selection of the last report shown, and
    // never one that could not be shown.
    TSelectionList* List = nullptr;
    // Told how far the search has got, as SearchSubsets tells it.
    TSearchProgress Progress;
    // Only the best combination is shown, once, when the search is over; the list still follows
    // every improvement.
    bool Brief = false;
    // A stop request (Kvetra::Platform::TStopRequest) ends the search early, within milliseconds.
    bool Stoppable = false;
};

struct TFill {
    // True when the search ended on its own, so that the last combination shown is the best there
    // is; false when a stop request ended it early.
    bool Finished = true;
    // The last combination shown (positions in the sorted items); empty when none was.
    TSelection Best;
};

// Sorts items largest first and searches them for volume (at least 1), showing every improvement on
// the console as it is found (with display.Brief, only the last one, at the end). Each report
// reaches the screen whole, with ending signals held off meanwhile. Leaves items sorted.
TFill FindOptimalFill(std::int64_t volume, std::vector<TItem>& items,
                      const TFillDisplay& display = {});

}  // namespace Vantorel
