// What planning several media shows on the console: once the plan is final, each medium with its
// items, then a summary of the plan with the lower bound beside it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "search/Item.h"
#include "search/Span.h"

namespace Vantorel {

// Shows the final plan of the sorted `items`: each medium in the form of a report (a header with
// its number, the space left unused, its items' names one per line, their total), each reaching the
// screen whole; then, between two lines of hyphens, one line per medium (its number, how many
// items, their total, the space left unused), the items of size 0 added to medium 1 and the items
// placed nowhere when there are any, how many media the plan uses, whether the search was stopped,
// and the lower bound: when the plan uses that many, that no arrangement can do with fewer;
// otherwise both numbers and that the plan may not be the fewest.
void PrintSpanPlan(const TSpanPlan& plan, const std::vector<TItem>& items);

// What the progress line says the planning is doing.
std::wstring SpanMethodText(ESpanMethod method);

// Sorts items largest first and plans them onto media of `volume` bytes (at least 1), telling
// `observer` how the planning goes; then calls `beforeShown` (when given) with the plan, and shows
// the plan with PrintSpanPlan. Returns the plan, whose positions refer to the sorted items.
TSpanPlan SpanOntoMedia(std::int64_t volume, std::vector<TItem>& items, TSpanObserver& observer,
                        const TSpanTuning& tuning = {},
                        const std::function<void(const TSpanPlan&)>& beforeShown = {});

}  // namespace Vantorel
