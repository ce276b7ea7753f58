// Lower bounds on the number of media that any arrangement of a collection needs. A plan that uses
// as many media as a bound is proven to use the fewest there can be, so a bound must never exceed
// the true minimum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "SpanBudget.h"

namespace Vantorel {

// Martello and Toth's bound L2 for the positive sizes among `sizes` (largest first, each at most
// capacity; zeros are ignored) on media of `capacity` bytes (at least 1). It counts the items
// larger than half the capacity (no two share a medium), the room they leave, and the total of
// the others, over every threshold; it is never below the total divided by the capacity, rounded
// up. 0 for no positive size. O(n).
std::size_t MartelloTothBound(std::span<const std::int64_t> sizes, std::int64_t capacity);

// The bound that the dual feasible function of Fekete and Schepers with parameter k (at least 1)
// gives: an item of size x counts as x when (k + 1) x is a multiple of the capacity, and otherwise
// as floor((k + 1) x / C) media divided by k; the counted total, divided by the capacity and
// rounded up. Same input as MartelloTothBound. O(n).
std::size_t FeketeSchepersBound(std::span<const std::int64_t> sizes, std::int64_t capacity,
                                std::int64_t k);

// The bound that the dual feasible function of Carlier, Clautiaux and Moukrim with parameter
// lambda (1 to capacity / 2) gives: on media of 2 floor(C / lambda), an item below half the
// capacity counts 2 floor(x / lambda), one of exactly half floor(C / lambda), one above half
// 2 (floor(C / lambda) - floor((C - x) / lambda)). Same input as MartelloTothBound. O(n).
std::size_t CarlierClautiauxMoukrimBound(std::span<const std::int64_t> sizes, std::int64_t capacity,
                                         std::int64_t lambda);

// The greatest of the bounds above: L2, then, when that is below `target` (no use looking
// further once a bound reaches the plan at hand), the Fekete-Schepers bounds for k = 1 to 16 and
// the Carlier-Clautiaux-Moukrim bounds for up to `parameters` values of lambda taken evenly from
// the distinct sizes up to half the capacity. Same input as MartelloTothBound. With `budget`, each
// bound spends a step per item from it (as long as there are steps), and a stop it reports ends
// the work with the greatest bound so far (a bound all the same).
std::size_t MediaLowerBound(std::span<const std::int64_t> sizes, std::int64_t capacity,
                            std::size_t target = SIZE_MAX, std::size_t parameters = 48,
                            TStepBudget* budget = nullptr);

}  // namespace Vantorel
