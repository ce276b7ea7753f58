// Sizes in the units a disc allocates: with --iso the search works in whole blocks, so that it does
// not spend its time on bytes that cannot change how many blocks an image takes.
#pragma once

#include <cstdint>
#include <vector>

#include "search/Item.h"

namespace Vantorel {

// The largest unit of allocation there is: a block of an ISO 9660 image.
inline constexpr std::int64_t kLargestAllocationUnit = 2048;

// The unit the search may count in for room (at least 1): the largest power of two g of at most
// kLargestAllocationUnit bytes with (k + 1) * (g - 1) <= room / 100, where k is the most items of
// positive size that fit into room together (the smallest of them, taken one by one). Rounding
// every size up to a multiple of g then loses at most 1% of room: each of the at most k items
// chosen gains less than g, and what the room holds beyond its last whole unit can no longer be
// filled. 1 when room is below 100 bytes.
std::int64_t AllocationUnit(const std::vector<TItem>& items, std::int64_t room);

// Rounds the size of every item up to the next multiple of AllocationUnit(items, room) and returns
// that unit. A size is never lowered, so a selection whose rounded sizes fit into room also fits
// with the sizes it had; items of size 0 stay 0. An item that fits into room still does: one that
// rounding would take past room takes room itself. An item too large for room keeps its size when
// rounding it would leave the 64-bit range: it can never be chosen either way.
std::int64_t RoundToAllocationUnit(std::vector<TItem>& items, std::int64_t room);

}  // namespace Vantorel
