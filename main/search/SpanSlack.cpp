// Minimum bin slack, as Gupta and Ho proposed it and Fleszar and Hindi refined it (MBS'): media are
// built one at a time, each opened by the first item left (in the order given) and completed by
// the subset of the items after it that leaves the least room, found by a depth-first search.
// Unlike first fit, which settles every item where it first fits, each medium is filled from all
// that is left, so the awkward items meet their best partners early instead of being left over.
//
// The candidates are the items after the opening one, in the order, that fit beside it; they are
// searched largest first. The search takes the largest candidate that still fits, found by binary
// search, until none does (so its first leaf is the greedy fill), then goes back by dropping the
// last item taken and going on with the next smaller size (an item of the same size would give
// the same sums again), skipping branches whose items left cannot beat the best fill. It stops at
// an exact fill or after a bounded number of nodes. Only the first `mostCandidates` items that fit
// are searched, and the walk to collect them is bounded too, so that a medium costs the same
// whatever the size of the collection.
//
// Perturbation, after Fleszar and Charalambous: the same construction, repeated with the items in
// orders taken from sizes scaled by random factors close to 1, gives other packings near the good
// ones, among which fewer media are often found. The random numbers come from a generator seeded
// with the round, so every run makes the same packings.
#include "SpanSlack.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace Vantorel {
namespace {

// The positions of an order not yet placed: Find(p) is the first such position at p or after it.
class TUnplaced {
  public:
    explicit TUnplaced(std::size_t n) : Next(n + 1) {
        std::iota(Next.begin(), Next.end(), std::uint32_t{0});
    }
    std::size_t Find(std::size_t p) {
        std::size_t root = p;
        while (Next[root] != root) {
            root = Next[root];
        }
        while (Next[p] != root) {  // every position passed now points at the answer
            const std::size_t next = Next[p];
            Next[p] = static_cast<std::uint32_t>(root);
            p = next;
        }
        return root;
    }
    void Place(std::size_t p) { Next[p] = static_cast<std::uint32_t>(p + 1); }

  private:
    std::vector<std::uint32_t> Next;
};

}  // namespace

std::optional<TPacking> MinimumSlackPacking(std::span<const std::int64_t> sizes,
                                            std::int64_t capacity,
                                            std::span<const std::uint32_t> order,
                                            std::size_t mostMedia, TStepBudget& budget,
                                            std::uint64_t visitsPerMedium,
                                            std::size_t mostCandidates) {
    const std::size_t n = order.size();
    std::int64_t left = 0;  // the caller's list fits in 64 bits, so every part of it does
    for (const std::int64_t size : sizes) {
        left += size;
    }
    TUnplaced unplaced(n);
    TPacking packing;
    std::vector<std::size_t> candidates;  // positions in order
    std::vector<std::int64_t> candidateSizes;
    std::vector<std::int64_t> suffix;  // totals of the candidates from j on, at most room + 1
    std::vector<std::size_t> chosen;   // indexes into candidates
    std::vector<std::size_t> best;
    const std::size_t walkLimit = 4 * mostCandidates + 64;
    for (std::size_t first = unplaced.Find(0); first < n; first = unplaced.Find(0)) {
        const std::size_t made = packing.Count();
        // Even media filled to the byte could not hold what is left within mostMedia.
        const std::int64_t needed = left / capacity + (left % capacity != 0 ? 1 : 0);
        if (made >= mostMedia || static_cast<std::uint64_t>(needed) > mostMedia - made) {
            return std::nullopt;
        }
        const std::uint32_t opening = order[first];
        unplaced.Place(first);
        const std::int64_t room = capacity - sizes[opening];

        candidates.clear();
        std::size_t walked = 0;
        for (std::size_t p = unplaced.Find(first + 1);
             p < n && candidates.size() < mostCandidates && walked < walkLimit;
             p = unplaced.Find(p + 1), ++walked) {
            if (sizes[order[p]] <= room) {
                candidates.push_back(p);
            }
        }
        // Searched largest first, whatever the order they were taken in.
        std::stable_sort(candidates.begin(), candidates.end(), [&](std::size_t a, std::size_t b) {
            return sizes[order[a]] > sizes[order[b]];
        });
        const std::size_t c = candidates.size();
        candidateSizes.resize(c);
        for (std::size_t j = 0; j < c; ++j) {
            candidateSizes[j] = sizes[order[candidates[j]]];
        }
        const std::int64_t cap = room + 1;  // room is below the capacity
        suffix.assign(c + 1, 0);
        for (std::size_t j = c; j-- > 0;) {
            suffix[j] =
                candidateSizes[j] >= cap - suffix[j + 1] ? cap : suffix[j + 1] + candidateSizes[j];
        }
        // The first candidate from j on of size at most v: every one after it fits too.
        const auto firstAtMost = [&](std::size_t j, std::int64_t v) {
            return static_cast<std::size_t>(
                std::partition_point(candidateSizes.begin() + static_cast<std::ptrdiff_t>(j),
                                     candidateSizes.end(), [v](std::int64_t s) { return s > v; }) -
                candidateSizes.begin());
        };

        // The depth-first search for the fill that leaves the least room: take the largest
        // candidate that fits until none does (the greedy fill first), then drop the last one
        // taken and go on with the next smaller size.
        chosen.clear();
        best.clear();
        std::int64_t sum = 0;
        std::int64_t bestSum = 0;
        std::uint64_t visits = 0;
        std::size_t j = 0;
        for (;;) {
            for (;;) {
                ++visits;
                j = firstAtMost(j, room - sum);
                if (j >= c) {
                    break;
                }
                chosen.push_back(j);
                sum += candidateSizes[j];
                ++j;
                if (sum == room) {
                    break;
                }
            }
            if (sum > bestSum) {
                bestSum = sum;
                best = chosen;
            }
            if (bestSum == room || visits >= visitsPerMedium) {
                break;
            }
            // Back to the last item taken whose alternatives could still beat the best.
            bool resumed = false;
            while (!chosen.empty()) {
                const std::size_t t = chosen.back();
                chosen.pop_back();
                sum -= candidateSizes[t];
                j = firstAtMost(t + 1, candidateSizes[t] - 1);  // the next smaller size
                if (j < c && suffix[j] > bestSum - sum) {
                    resumed = true;
                    break;
                }
            }
            if (!resumed) {
                break;
            }
        }
        if (!budget.Spend(walked + visits + 1)) {
            return std::nullopt;
        }
        std::vector<std::uint32_t> medium{opening};
        for (const std::size_t b : best) {
            medium.push_back(order[candidates[b]]);
            unplaced.Place(candidates[b]);
        }
        const std::int64_t load = sizes[opening] + bestSum;
        left -= load;
        packing.Add(std::move(medium), load);
    }
    return packing;
}

std::vector<std::uint32_t> PerturbedOrder(std::span<const std::int64_t> sizes,
                                          std::uint64_t round) {
    std::vector<std::uint32_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    if (round == 0) {
        return order;  // the sizes are sorted largest first already
    }
    const double spread = 0.02 * static_cast<double>(1 + (round - 1) % 15);
    // The generator is specified to the bit; the factor is made from its bits directly, as the
    // standard distributions may differ between libraries.
    std::mt19937_64 random(round);
    std::vector<double> keys(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const double u = static_cast<double>(random() >> 11) * 0x1p-52 - 1;  // [-1, 1)
        keys[i] = static_cast<double>(sizes[i]) * (1 + spread * u);
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return keys[a] != keys[b] ? keys[a] > keys[b] : a < b;
    });
    return order;
}

}  // namespace Vantorel
