// Putting the media of a packing in the order to fill them, the waste gathered on the last ones.
#pragma once

#include <cstdint>
#include <span>

#include "SpanFit.h"

namespace Vantorel {

// Reorders `packing` (of the items of `sizes`, largest first, each from 1 to capacity) and moves
// items between its media so that afterwards:
// - no medium holds more than the one before it, and
// - no item on a medium would fit into the room left on any medium before it.
// A pass settles the media one at a time: the fullest medium not yet settled comes next, and takes,
// as long as any fits, the largest item of the media not yet settled that fits into its room. The
// pass is repeated until one moves nothing, which gives both. The first pass also swaps an item of
// the medium being settled for a larger one of a medium not yet settled that still fits, to bring
// the first media closer to full. Should the passes not end within 64 (on the 75 collections of
// the benchmark they took one or two), the media are left sorted by their totals, which gives the
// first. No medium is added; a medium left empty is dropped. O(n log n) for n items a pass; each
// medium's items end in increasing order.
void OrderByFill(std::span<const std::int64_t> sizes, std::int64_t capacity, TPacking& packing);

}  // namespace Vantorel
