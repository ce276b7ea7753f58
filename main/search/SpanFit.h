// Packings of a collection onto media, and the two classic ways to make one at once: first-fit
// decreasing and best-fit decreasing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "SpanBudget.h"

namespace Vantorel {

// Items onto media: items are indexes into a list of sizes (largest first, each from 1 to the
// capacity), 32 bits each so that a million items take little room.
struct TPacking {
    std::vector<std::vector<std::uint32_t>> Media;  // each medium's items, in no particular order
    std::vector<std::int64_t> Loads;                // each medium's total, at most the capacity

    std::size_t Count() const { return Media.size(); }
    // Appends a medium holding `items`, whose total is `load`.
    void Add(std::vector<std::uint32_t> items, std::int64_t load);
    // Removes medium k by moving the last medium into its place.
    void RemoveAt(std::size_t k);
};

// Every item of `sizes` (largest first, each from 1 to capacity) in turn onto the first medium it
// fits on, a new one when none. O(n log m) with a tree of the media's largest room.
TPacking FirstFitDecreasing(std::span<const std::int64_t> sizes, std::int64_t capacity);

// Every item in turn onto the medium where it leaves the least room, a new one when none.
// O(n log m) with an ordered set of the rooms; media whose room no item fits are left out of it.
// With `budget`, a step is spent for every item (as long as there are steps); once it reports a
// stop, the packing returned holds only the items placed so far.
TPacking BestFitDecreasing(std::span<const std::int64_t> sizes, std::int64_t capacity,
                           TStepBudget* budget = nullptr);

}  // namespace Vantorel
