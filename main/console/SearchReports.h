// What the search shows on the console: the items that can never fit, and each combination that
// beats every one found before it. Each report reaches the screen whole, in one write, with ending
// signals held off meanwhile, so that a run stopped with Ctrl+C leaves only whole reports on the
// screen. A report that cannot be written raises Kvetra::TOutputError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lists/SelectionText.h"
#include "search/Item.h"

namespace Vantorel {

// Lists, in the order of items, every item larger than volume with the amount by which it is too
// large, between two lines of hyphens and under a header. Writes nothing when no item is larger
// than volume. Requires volume >= 0 and sizes >= 0.
void ReportOversized(const std::vector<TItem>& items, std::int64_t volume);

// Writes an item's name to the console, every character that would act on the terminal instead of
// showing (a control character) shown as '?'. Writes no line end.
void WriteItemName(std::wstring_view name);

// Shows one combination that leaves remainder bytes of the volume unused: a header, the space left
// unused, the name of each selected item of items on a line of its own, and their total. The total
// is computed before anything is written, so a report is never left half written by a sum that
// does not fit (std::overflow_error). Names are shown as Kvetra::ShowableText shows them. With
// lines (one per search, over one item list), the names converted for the report before are
// reused.
void PrintSolution(std::int64_t remainder, const TSelection& selection,
                   const std::vector<TItem>& items, TSelectionText* lines = nullptr);

}  // namespace Vantorel
