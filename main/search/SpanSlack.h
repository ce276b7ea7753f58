// Media built one at a time, each filled as fully as a bounded search can: minimum bin slack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "SpanBudget.h"
#include "SpanFit.h"

namespace Vantorel {

// Packs the items of `sizes` (largest first, each from 1 to capacity, their total at most 2^63 - 1,
// as PlanSpan makes sure) taken in `order` (a permutation of their indexes): each new medium is
// opened by the first item of the order not yet placed, and completed by the subset of the items
// after it, in the order, that leaves the least room, as found by a depth-first search of at most
// `visitsPerMedium` nodes over up to `mostCandidates` items that fit (an exact fill ends it at
// once). Returns nothing when the packing cannot end with `mostMedia` media or fewer (the media
// made so far and the total left say so), or when the budget runs out; otherwise a packing, with
// one step spent for every item looked at and every node of the searches.
std::optional<TPacking> MinimumSlackPacking(std::span<const std::int64_t> sizes,
                                            std::int64_t capacity,
                                            std::span<const std::uint32_t> order,
                                            std::size_t mostMedia, TStepBudget& budget,
                                            std::uint64_t visitsPerMedium = 2000,
                                            std::size_t mostCandidates = 200);

// The order for round `round` of the perturbed minimum bin slack: round 0 is largest first; later
// rounds sort by the size times 1 + e u, u drawn evenly from [-1, 1] for each item by a generator
// seeded with the round, and e growing from 2% to 30% with the rounds. The same round always gives
// the same order.
std::vector<std::uint32_t> PerturbedOrder(std::span<const std::int64_t> sizes, std::uint64_t round);

}  // namespace Vantorel
