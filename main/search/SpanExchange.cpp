// Emptying media by moving and swapping items, in the manner of the local search that Levine and
// Ducatelle paired with their ant colony for bin packing, and of Fleszar and Hindi's improvement
// of a packing by emptying its least filled bins.
//
// A medium is emptied and its items set aside (free items). Each other medium then takes the move
// that fills it most: a free item or a pair of free items into its room, or one or two of its own
// items swapped for one or two free items of a larger total that still fits. The medium gets fuller
// and the free items fewer or smaller, which makes them easier to place on the next medium. When
// the free items are all placed, the packing has one medium fewer. When they are not, they go onto
// new media: the other media are now fuller, so the least filled medium is a different one, and the
// search goes on from there. If one medium emptied allows no move at all, two are emptied at once,
// then three.
//
// An attempt whose leftover items would need more new media than it emptied is undone, move by
// move, so the packing never gets worse and needs no copy. Free items are kept sorted largest first
// (by index, since the sizes are sorted), and the sums of pairs of them in a sorted list, so that
// the best free item or pair for a room is a binary search away.
#include "SpanExchange.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace Vantorel {
namespace {

// A medium with more items than this tries no swaps of two of its own items (their pairs grow with
// the square of its items); more free items than this try no pairs of free items.
constexpr std::size_t kMostPairItems = 48;
constexpr std::size_t kMostFreePairs = 64;
// Media emptied at once, at most.
constexpr std::size_t kMostEmptied = 3;
// Moves one attempt may make: at least this many, or one for every 16 items.
constexpr std::size_t kMostMovesBase = 4096;

class TExchange {
  public:
    TExchange(std::span<const std::int64_t> sizes, std::int64_t capacity, TStepBudget& budget)
        : Sizes(sizes), Capacity(capacity), Budget(budget) {}

    enum class EOutcome { Reduced, Changed, Stuck };

    // Empties the `emptied` least filled media of work and tries to place their items elsewhere.
    // Should the items left over take more new media than were emptied, every move is undone and
    // the emptied media come back (at the end of the list), as many as before: Stuck.
    EOutcome Attempt(TPacking& work, std::size_t emptied);

  private:
    struct TPair {
        std::int64_t Sum;
        std::uint32_t A;
        std::uint32_t B;
    };
    struct TMove {
        std::int64_t Gain = 0;
        std::uint32_t Out[2] = {0, 0};  // items leaving the medium
        std::uint32_t In[2] = {0, 0};   // free items entering it
        std::uint8_t OutCount = 0;
        std::uint8_t InCount = 0;
    };

    std::int64_t Size(std::uint32_t item) const { return Sizes[item]; }
    // The largest free item of size at most v, or nullptr.
    const std::uint32_t* LargestFreeAtMost(std::int64_t v) const;
    // The pair of free items with the largest sum at most v, or nullptr.
    const TPair* LargestPairAtMost(std::int64_t v) const;
    void RebuildPairs();
    // The move that fills medium k most, if any fills it at all.
    bool BestMove(const TPacking& work, std::size_t k, TMove& move);
    void Apply(TPacking& work, std::size_t k, const TMove& move);
    void FreeItem(std::uint32_t item);
    void TakeFree(std::uint32_t item);

    std::span<const std::int64_t> Sizes;
    std::int64_t Capacity;
    TStepBudget& Budget;
    std::vector<std::uint32_t> Free;  // increasing, so largest first
    // What an attempt did, to undo it: the media it emptied, and each move with its medium.
    std::vector<std::vector<std::uint32_t>> Emptied;
    std::vector<std::int64_t> EmptiedLoads;
    std::vector<std::pair<std::uint32_t, TMove>> Moves;
    std::vector<TPair> Pairs;  // by increasing sum
    bool PairsStale = true;
};

const std::uint32_t* TExchange::LargestFreeAtMost(std::int64_t v) const {
    const auto it = std::partition_point(Free.begin(), Free.end(),
                                         [&](std::uint32_t item) { return Size(item) > v; });
    return it == Free.end() ? nullptr : &*it;
}

const TExchange::TPair* TExchange::LargestPairAtMost(std::int64_t v) const {
    const auto it = std::partition_point(Pairs.begin(), Pairs.end(),
                                         [&](const TPair& p) { return p.Sum <= v; });
    return it == Pairs.begin() ? nullptr : &*(it - 1);
}

void TExchange::RebuildPairs() {
    PairsStale = false;
    Pairs.clear();
    if (Free.size() > kMostFreePairs || Free.size() < 2) {
        return;
    }
    for (std::size_t a = 0; a < Free.size(); ++a) {
        for (std::size_t b = a + 1; b < Free.size(); ++b) {
            const std::int64_t x = Size(Free[a]);
            const std::int64_t y = Size(Free[b]);
            if (x <= Capacity - y) {  // larger pairs never fit anywhere
                Pairs.push_back({x + y, Free[a], Free[b]});
            }
        }
    }
    std::sort(Pairs.begin(), Pairs.end(), [](const TPair& p, const TPair& q) {
        return p.Sum != q.Sum ? p.Sum < q.Sum : std::make_pair(p.A, p.B) < std::make_pair(q.A, q.B);
    });
    Budget.Spend(Pairs.size() + Free.size());
}

bool TExchange::BestMove(const TPacking& work, std::size_t k, TMove& move) {
    const std::vector<std::uint32_t>& medium = work.Media[k];
    const std::int64_t room = Capacity - work.Loads[k];
    move = {};
    if (room == 0 || Free.empty()) {
        return false;
    }
    if (PairsStale) {
        RebuildPairs();
    }
    const bool pairsOfOwn = medium.size() <= kMostPairItems;
    const std::uint64_t looks =
        1 + medium.size() + (pairsOfOwn ? medium.size() * (medium.size() - 1) / 2 : 0);
    if (!Budget.Spend(looks)) {
        return false;
    }
    // Candidates: `out` (0 to 2 of the medium's items) of total `outTotal`, replaced by the best
    // free item or pair that fits into outTotal + room and brings more than outTotal.
    const auto consider = [&](const std::uint32_t* out, std::size_t outCount,
                              std::int64_t outTotal) {
        const std::int64_t limit = outTotal + room;  // at most the capacity
        if (const std::uint32_t* single = LargestFreeAtMost(limit)) {
            const std::int64_t gain = Size(*single) - outTotal;
            if (gain > move.Gain) {
                move = {gain, {}, {*single, 0}, static_cast<std::uint8_t>(outCount), 1};
                std::copy(out, out + outCount, move.Out);
            }
        }
        if (const TPair* pair = LargestPairAtMost(limit)) {
            const std::int64_t gain = pair->Sum - outTotal;
            if (gain > move.Gain) {
                move = {gain, {}, {pair->A, pair->B}, static_cast<std::uint8_t>(outCount), 2};
                std::copy(out, out + outCount, move.Out);
            }
        }
    };
    consider(nullptr, 0, 0);
    for (std::size_t i = 0; i < medium.size() && move.Gain < room; ++i) {
        const std::uint32_t out[1] = {medium[i]};
        consider(out, 1, Size(medium[i]));
    }
    if (pairsOfOwn) {
        for (std::size_t i = 0; i < medium.size() && move.Gain < room; ++i) {
            for (std::size_t j = i + 1; j < medium.size() && move.Gain < room; ++j) {
                const std::uint32_t out[2] = {medium[i], medium[j]};
                // Both are on one medium: their total is at most its load.
                consider(out, 2, Size(medium[i]) + Size(medium[j]));
            }
        }
    }
    return move.Gain > 0;
}

void TExchange::FreeItem(std::uint32_t item) {
    Free.insert(std::lower_bound(Free.begin(), Free.end(), item), item);
    PairsStale = true;
}

void TExchange::TakeFree(std::uint32_t item) {
    Free.erase(std::lower_bound(Free.begin(), Free.end(), item));
    PairsStale = true;
}

void TExchange::Apply(TPacking& work, std::size_t k, const TMove& move) {
    std::vector<std::uint32_t>& medium = work.Media[k];
    for (std::size_t o = 0; o < move.OutCount; ++o) {
        const auto at = std::find(medium.begin(), medium.end(), move.Out[o]);
        *at = medium.back();
        medium.pop_back();
        FreeItem(move.Out[o]);
    }
    for (std::size_t i = 0; i < move.InCount; ++i) {
        TakeFree(move.In[i]);
        medium.push_back(move.In[i]);
    }
    work.Loads[k] += move.Gain;
}

TExchange::EOutcome TExchange::Attempt(TPacking& work, std::size_t emptied) {
    const std::size_t before = work.Count();
    std::vector<std::size_t> order(before);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(emptied),
                      order.end(), [&](std::size_t a, std::size_t b) {
                          return work.Loads[a] != work.Loads[b] ? work.Loads[a] < work.Loads[b]
                                                                : a < b;
                      });
    order.resize(emptied);
    std::sort(order.rbegin(), order.rend());  // removed from the back, indexes stay right
    Budget.Spend(before);
    Free.clear();
    Emptied.clear();
    EmptiedLoads.clear();
    Moves.clear();
    for (const std::size_t k : order) {
        Free.insert(Free.end(), work.Media[k].begin(), work.Media[k].end());
        Emptied.push_back(std::move(work.Media[k]));
        EmptiedLoads.push_back(work.Loads[k]);
        work.RemoveAt(k);
    }
    std::sort(Free.begin(), Free.end());
    PairsStale = true;

    bool changed = false;
    // The moves an attempt may make: each is kept to be undone, and a few thousand make any
    // difference there is to make.
    const std::size_t mostMoves = std::max<std::size_t>(kMostMovesBase, Sizes.size() / 16);
    for (bool moved = true; moved && !Free.empty() && !Budget.Exhausted();) {
        moved = false;
        TMove move;
        for (std::size_t k = 0; k < work.Count() && !Free.empty() && Moves.size() < mostMoves;
             ++k) {
            while (!Free.empty() && Moves.size() < mostMoves && BestMove(work, k, move)) {
                Apply(work, k, move);
                Moves.emplace_back(static_cast<std::uint32_t>(k), move);
                moved = changed = true;
            }
        }
    }
    // What is left goes onto new media, first fit.
    std::vector<std::int64_t> freeSizes;
    freeSizes.reserve(Free.size());
    for (const std::uint32_t item : Free) {
        freeSizes.push_back(Size(item));
    }
    TPacking rest = FirstFitDecreasing(freeSizes, Capacity);
    Budget.Spend(Free.size());
    if (rest.Count() > emptied) {
        // Undone, newest move first: each medium gets back what it gave.
        for (auto it = Moves.rbegin(); it != Moves.rend(); ++it) {
            std::vector<std::uint32_t>& medium = work.Media[it->first];
            const TMove& move = it->second;
            for (std::size_t i = 0; i < move.InCount; ++i) {
                const auto at = std::find(medium.begin(), medium.end(), move.In[i]);
                *at = medium.back();
                medium.pop_back();
            }
            medium.insert(medium.end(), move.Out, move.Out + move.OutCount);
            work.Loads[it->first] -= move.Gain;
        }
        Budget.Spend(Moves.size());
        for (std::size_t e = 0; e < Emptied.size(); ++e) {
            work.Add(std::move(Emptied[e]), EmptiedLoads[e]);
        }
        return EOutcome::Stuck;
    }
    for (std::size_t k = 0; k < rest.Count(); ++k) {
        std::vector<std::uint32_t> items;
        for (const std::uint32_t i : rest.Media[k]) {
            items.push_back(Free[i]);
        }
        work.Add(std::move(items), rest.Loads[k]);
    }
    if (work.Count() < before) {
        return EOutcome::Reduced;
    }
    return changed ? EOutcome::Changed : EOutcome::Stuck;
}

}  // namespace

bool ReduceByExchange(std::span<const std::int64_t> sizes, std::int64_t capacity, TPacking& packing,
                      TStepBudget& budget) {
    const std::size_t count = packing.Count();
    if (count < 2) {
        return false;
    }
    TExchange exchange(sizes, capacity, budget);
    std::size_t emptied = 1;
    while (!budget.Exhausted()) {
        const TExchange::EOutcome outcome = exchange.Attempt(packing, emptied);
        if (outcome == TExchange::EOutcome::Reduced) {
            return true;
        }
        if (outcome == TExchange::EOutcome::Changed) {
            emptied = 1;
            continue;
        }
        if (++emptied > std::min(kMostEmptied, count - 1)) {
            return false;
        }
    }
    return false;
}

}  // namespace Vantorel
