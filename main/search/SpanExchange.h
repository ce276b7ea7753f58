// Emptying a medium of a packing by moving and swapping items between media.
#pragma once

#include <cstdint>
#include <span>

#include "SpanBudget.h"
#include "SpanFit.h"

namespace Vantorel {

// Looks for a packing of the same items on fewer media than `packing` (of the items of `sizes`,
// largest first, each from 1 to capacity), working on it in place. Returns true when it found one,
// which is then in `packing`; otherwise `packing` holds a packing with as many media as before
// (rearranged: its other media fuller). Spends from `budget`, one step for every item or pair of
// items weighed.
//
// The r least filled media (r = 1, then 2, then 3 when fewer do nothing) are emptied and their
// items set aside; then, medium after medium, the move that fills the medium most is made: a free
// item or two put into its room, or one or two of its items swapped for one or two free items of a
// larger total that still fits. Every move makes a medium fuller and what is set aside smaller, so
// the passes end; when no move is left the items still set aside go onto new media, first fit.
// Fewer new media than were emptied is a better packing; otherwise the search starts again from
// the packing it has, whose other media are fuller, until no move at all can be made.
bool ReduceByExchange(std::span<const std::int64_t> sizes, std::int64_t capacity, TPacking& packing,
                      TStepBudget& budget);

}  // namespace Vantorel
