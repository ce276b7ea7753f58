// The order of fill: media settled fullest first, each topped up from the media after it.
//
// A medium topped up may end fuller than one settled before it (a larger room admits larger
// items), so one pass does not always leave the totals in order. The pass is repeated: a pass that
// moves nothing has settled the media in order of their totals with nothing fitting an earlier
// room, which is the promise. Every move makes an earlier, fuller medium fuller still, so the loads
// sorted from the fullest grow in lexicographic order from pass to pass and the passes end; two or
// three do on the collections measured.
//
// A heap gives the fullest medium not yet settled (entries go stale when a medium loses an item;
// the current load is pushed anew and stale entries are passed over). The items not yet settled
// are found by position in the sorted list: the largest that fits into a room is the first one not
// yet settled from the first position whose size fits, which a union-find over the positions gives
// in near constant time, since positions are only ever taken out of it.
#include "SpanOrder.h"

#include <algorithm>
#include <numeric>
#include <queue>
#include <utility>
#include <vector>

namespace Vantorel {

namespace {

// Passes after which the media are only sorted by their totals (never reached in the benchmarks).
constexpr std::size_t kMostOrderPasses = 64;

// One pass: media settled fullest first (by their load when their turn comes), each topped up
// from the media not yet settled; returns how many items moved.
std::size_t SettleInTurn(std::span<const std::int64_t> sizes, std::int64_t capacity,
                         TPacking& packing) {
    const std::size_t n = sizes.size();
    const std::size_t m = packing.Count();
    std::vector<std::uint32_t> mediumOf(n);
    std::vector<std::uint32_t> slot(n);  // where in its medium's list an item is
    for (std::size_t k = 0; k < m; ++k) {
        for (std::size_t s = 0; s < packing.Media[k].size(); ++s) {
            mediumOf[packing.Media[k][s]] = static_cast<std::uint32_t>(k);
            slot[packing.Media[k][s]] = static_cast<std::uint32_t>(s);
        }
    }
    // next[p]: the first position at p or after it whose item is not yet settled (n for none).
    std::vector<std::uint32_t> next(n + 1);
    std::iota(next.begin(), next.end(), std::uint32_t{0});
    const auto find = [&next](std::size_t p) {
        std::size_t root = p;
        while (next[root] != root) {
            root = next[root];
        }
        while (next[p] != root) {
            const std::size_t after = next[p];
            next[p] = static_cast<std::uint32_t>(root);
            p = after;
        }
        return root;
    };
    const auto settle = [&next](std::size_t p) { next[p] = static_cast<std::uint32_t>(p + 1); };

    using TEntry = std::pair<std::int64_t, std::uint32_t>;  // load, medium: fullest, then first
    const auto before = [](const TEntry& a, const TEntry& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    };
    std::priority_queue<TEntry, std::vector<TEntry>, decltype(before)> fullest(before);
    for (std::size_t k = 0; k < m; ++k) {
        fullest.emplace(packing.Loads[k], static_cast<std::uint32_t>(k));
    }
    std::vector<char> settled(m, 0);
    TPacking ordered;
    std::size_t moved = 0;
    while (!fullest.empty()) {
        const auto [load, k] = fullest.top();
        fullest.pop();
        if (settled[k] != 0 || load != packing.Loads[k] || packing.Media[k].empty()) {
            continue;
        }
        settled[k] = 1;
        std::vector<std::uint32_t>& medium = packing.Media[k];
        for (const std::uint32_t item : medium) {
            settle(item);
        }
        std::int64_t room = capacity - packing.Loads[k];
        for (;;) {
            // The first position whose size fits: sizes are sorted largest first.
            const auto fits = static_cast<std::size_t>(
                std::partition_point(sizes.begin(), sizes.end(),
                                     [room](std::int64_t s) { return s > room; }) -
                sizes.begin());
            const std::size_t item = find(fits);
            if (item >= n) {
                break;
            }
            // Take it off its medium, which is not settled, and onto this one.
            const std::uint32_t from = mediumOf[item];
            std::vector<std::uint32_t>& source = packing.Media[from];
            const std::uint32_t last = source.back();
            source[slot[item]] = last;
            slot[last] = slot[item];
            source.pop_back();
            packing.Loads[from] -= sizes[item];
            fullest.emplace(packing.Loads[from], from);
            medium.push_back(static_cast<std::uint32_t>(item));
            settle(item);
            room -= sizes[item];
            packing.Loads[k] += sizes[item];
            ++moved;
        }
        std::sort(medium.begin(), medium.end());
        ordered.Add(std::move(medium), packing.Loads[k]);
    }
    packing = std::move(ordered);
    return moved;
}

}  // namespace

void OrderByFill(std::span<const std::int64_t> sizes, std::int64_t capacity, TPacking& packing) {
    for (std::size_t pass = 0; pass < kMostOrderPasses; ++pass) {
        if (SettleInTurn(sizes, capacity, packing) == 0) {
            return;  // settled in order of load, and nothing fitted an earlier room
        }
    }
    // Not settled within the passes: at least the totals in order.
    std::vector<std::size_t> order(packing.Count());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return packing.Loads[a] > packing.Loads[b];
    });
    TPacking sorted;
    for (const std::size_t k : order) {
        sorted.Add(std::move(packing.Media[k]), packing.Loads[k]);
    }
    packing = std::move(sorted);
}

}  // namespace Vantorel
