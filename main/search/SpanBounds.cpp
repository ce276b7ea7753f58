// Lower bounds on the number of media.
//
// L2 (Martello and Toth): for a threshold a (0, or the size of an item no larger than half the
// capacity C), the items larger than C/2 each need a medium of their own; those of them no larger
// than C - a leave room that only items from a to C/2 could use, and whatever those items bring
// beyond that room needs further media, at least their excess over the room divided by C. The
// best threshold gives the bound. Both sets only grow as the threshold falls, so one pass over the
// sorted sizes tries every threshold.
//
// Dual feasible functions: a function f with f(x1) + ... + f(xj) <= f(C) whenever
// x1 + ... + xj <= C maps every medium's contents to contents of a medium of f(C), so the sum of
// f over the items, divided by f(C) and rounded up, is a bound as well. The two families used here
// count items near half the capacity and above it more than their size, which the total alone
// cannot: Fekete and Schepers' rounding to multiples of C/k, and Carlier, Clautiaux and Moukrim's
// function that counts items below half the capacity in steps of lambda and the room beside items
// above it the same way. Sums go through 128 bits: a count times the capacity may exceed 64.
#include "SpanBounds.h"

#include <algorithm>
#include <vector>

namespace Vantorel {
namespace {

__extension__ using TWide = __int128;

// The positive sizes: sorted largest first, they come before the zeros.
std::span<const std::int64_t> Positive(std::span<const std::int64_t> sizes) {
    const auto end =
        std::partition_point(sizes.begin(), sizes.end(), [](std::int64_t s) { return s > 0; });
    return sizes.first(static_cast<std::size_t>(end - sizes.begin()));
}

std::size_t RoundedUp(TWide total, TWide capacity) {
    return total <= 0 ? 0 : static_cast<std::size_t>((total + capacity - 1) / capacity);
}

// The sum of f over sizes, f computed once per run of equal sizes.
template <typename F>
TWide SumOverRuns(std::span<const std::int64_t> sizes, F f) {
    TWide sum = 0;
    for (std::size_t i = 0; i < sizes.size();) {
        std::size_t end = i + 1;
        while (end < sizes.size() && sizes[end] == sizes[i]) {
            ++end;
        }
        sum += f(sizes[i]) * static_cast<TWide>(end - i);
        i = end;
    }
    return sum;
}

}  // namespace

std::size_t MartelloTothBound(std::span<const std::int64_t> all, std::int64_t capacity) {
    const std::span<const std::int64_t> sizes = Positive(all);
    const std::size_t end = sizes.size();
    if (end == 0) {
        return 0;
    }
    const auto large = static_cast<std::size_t>(
        std::partition_point(sizes.begin(), sizes.end(),
                             [capacity](std::int64_t s) { return s > capacity - s; }) -
        sizes.begin());
    std::size_t best = 0;
    TWide room = 0;   // the room left by the large items no larger than C - a
    TWide small = 0;  // the total of the small items no smaller than a
    const auto evaluate = [&] {
        std::size_t bound = large;
        if (small > room) {
            bound += RoundedUp(small - room, capacity);
        }
        best = std::max(best, bound);
    };
    std::size_t from = large;  // the large items from here on are no larger than C - a
    std::size_t to = large;    // the small items before here are no smaller than a
    while (to < end) {
        const std::int64_t threshold = sizes[to];
        while (to < end && sizes[to] >= threshold) {
            small += sizes[to];
            ++to;
        }
        while (from > 0 && sizes[from - 1] <= capacity - threshold) {
            --from;
            room += capacity - sizes[from];
        }
        evaluate();
    }
    // Threshold 0: every large item's room counts.
    while (from > 0) {
        --from;
        room += capacity - sizes[from];
    }
    evaluate();
    return best;
}

std::size_t FeketeSchepersBound(std::span<const std::int64_t> all, std::int64_t capacity,
                                std::int64_t k) {
    const std::span<const std::int64_t> sizes = Positive(all);
    // Scaled by k C: x counts k x when (k + 1) x is a multiple of C, else floor((k + 1) x / C) C.
    const TWide c = capacity;
    const TWide sum = SumOverRuns(sizes, [&](std::int64_t x) -> TWide {
        const TWide scaled = static_cast<TWide>(k + 1) * x;
        return scaled % c == 0 ? static_cast<TWide>(k) * x : (scaled / c) * c;
    });
    return RoundedUp(sum, static_cast<TWide>(k) * c);
}

std::size_t CarlierClautiauxMoukrimBound(std::span<const std::int64_t> all, std::int64_t capacity,
                                         std::int64_t lambda) {
    const std::span<const std::int64_t> sizes = Positive(all);
    const TWide steps = capacity / lambda;
    const TWide sum = SumOverRuns(sizes, [&](std::int64_t x) -> TWide {
        const TWide twice = static_cast<TWide>(x) * 2;
        if (twice > capacity) {
            return 2 * (steps - (capacity - x) / lambda);
        }
        if (twice == capacity) {
            return steps;
        }
        return 2 * static_cast<TWide>(x / lambda);
    });
    return RoundedUp(sum, 2 * steps);
}

std::size_t MediaLowerBound(std::span<const std::int64_t> all, std::int64_t capacity,
                            std::size_t target, std::size_t parameters, TStepBudget* budget) {
    const std::span<const std::int64_t> sizes = Positive(all);
    // Each bound looks at every item once: a step each, and a chance to stop between two.
    const auto proceed = [&] {
        return budget == nullptr || budget->Spend(sizes.size()) || !budget->Stopped();
    };
    if (!proceed()) {
        return MartelloTothBound(sizes, capacity);  // the least the planning needs
    }
    std::size_t best = MartelloTothBound(sizes, capacity);
    for (std::int64_t k = 1; k <= 16 && best < target; ++k) {
        if (!proceed()) {
            return best;
        }
        best = std::max(best, FeketeSchepersBound(sizes, capacity, k));
    }
    if (best >= target || parameters == 0) {
        return best;
    }
    // lambda from the distinct sizes up to half the capacity (each at least 1).
    const auto small = std::partition_point(
        sizes.begin(), sizes.end(), [capacity](std::int64_t s) { return s > capacity - s; });
    std::vector<std::int64_t> lambdas;
    for (auto it = small; it != sizes.end(); ++it) {
        if (lambdas.empty() || lambdas.back() != *it) {
            lambdas.push_back(*it);
        }
    }
    if (!proceed()) {
        return best;
    }
    const std::size_t tries = std::min(parameters, lambdas.size());
    for (std::size_t t = 0; t < tries && best < target; ++t) {
        // Evenly spread, the largest and the smallest included.
        const std::size_t at = tries == 1 ? 0 : t * (lambdas.size() - 1) / (tries - 1);
        if (!proceed()) {
            return best;
        }
        best = std::max(best, CarlierClautiauxMoukrimBound(sizes, capacity, lambdas[at]));
    }
    return best;
}

}  // namespace Vantorel
