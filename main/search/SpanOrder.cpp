// The order of fill: media settled fullest first, each topped up from the media after it.
//
// A medium topped up may end fuller than one settled before it (a larger room admits larger
// items), so one pass does not always leave the totals in order. The pass is repeated: a pass that
// moves nothing has settled the media in order of their totals with nothing fitting an earlier
// room, which is the promise. Every move makes an earlier, fuller medium fuller still, so the loads
// sorted from the fullest grow in lexicographic order from pass to pass and the passes end; one
// or two did on every collection of the benchmark (bench/SpanBench.cpp).
//
// The first pass also swaps: an item of the medium being settled for the largest item of a medium
// not yet settled that is larger and still fits, twice over its items, which brings the first
// media close to full. The item given back joins the media not yet settled.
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
#include <set>
#include <utility>
#include <vector>

namespace Vantorel {

namespace {

// Passes after which the media are only sorted by their totals (the benchmark's plans took two).
constexpr std::size_t kMostOrderPasses = 64;

// One pass: media settled fullest first (by their load when their turn comes), each topped up
// from the media not yet settled, and with `swaps`, made fuller still by exchanging its items for
// larger ones of those media; returns how many items moved.
std::size_t SettleInTurn(std::span<const std::int64_t> sizes, std::int64_t capacity,
                         TPacking& packing, bool swaps) {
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
    // Items given back by a swap to a medium not yet settled: the union-find cannot take a
    // position back, so they are kept apart, few as they are.
    std::set<std::uint32_t> returned;
    const auto settle = [&](std::size_t p) {
        next[p] = static_cast<std::uint32_t>(p + 1);
        returned.erase(static_cast<std::uint32_t>(p));
    };
    // The largest item not yet settled of size at most v, or n.
    const auto largestAtMost = [&](std::int64_t v) {
        const auto from =
            static_cast<std::size_t>(std::partition_point(sizes.begin(), sizes.end(),
                                                          [v](std::int64_t s) { return s > v; }) -
                                     sizes.begin());
        std::size_t item = find(from);
        const auto back = returned.lower_bound(static_cast<std::uint32_t>(from));
        if (back != returned.end() && *back < item) {
            item = *back;
        }
        return item;
    };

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
        const auto [load, top] = fullest.top();
        const std::uint32_t k = top;  // a plain variable: lambdas below use it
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
        // Takes item off its medium, which is not settled, and puts `instead` in its place.
        const auto takeFrom = [&](std::size_t item, std::uint32_t instead, bool swap) {
            const std::uint32_t from = mediumOf[item];
            std::vector<std::uint32_t>& source = packing.Media[from];
            if (swap) {
                source[slot[item]] = instead;
                mediumOf[instead] = from;
                slot[instead] = slot[item];
                packing.Loads[from] += sizes[instead];
                returned.insert(instead);
            } else {
                const std::uint32_t last = source.back();
                source[slot[item]] = last;
                slot[last] = slot[item];
                source.pop_back();
            }
            packing.Loads[from] -= sizes[item];
            fullest.emplace(packing.Loads[from], from);
            settle(item);
            ++moved;
        };
        const auto topUp = [&] {
            for (std::size_t item = largestAtMost(room); item < n; item = largestAtMost(room)) {
                takeFrom(item, 0, false);
                medium.push_back(static_cast<std::uint32_t>(item));
                room -= sizes[item];
                packing.Loads[k] += sizes[item];
            }
        };
        topUp();
        for (int round = 0; swaps && room > 0 && round < 2; ++round) {
            bool swapped = false;
            for (std::size_t s = 0; s < medium.size() && room > 0; ++s) {
                const std::uint32_t mine = medium[s];
                const std::size_t larger = largestAtMost(sizes[mine] + room);  // within capacity
                if (larger < n && sizes[larger] > sizes[mine]) {
                    room -= sizes[larger] - sizes[mine];
                    packing.Loads[k] += sizes[larger] - sizes[mine];
                    takeFrom(larger, mine, true);
                    medium[s] = static_cast<std::uint32_t>(larger);
                    swapped = true;
                }
            }
            topUp();
            if (!swapped) {
                break;
            }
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
        // Swaps only in the first pass: they make the first media fuller, and the passes after it
        // then settle whatever they leave out of order.
        if (SettleInTurn(sizes, capacity, packing, pass == 0) == 0) {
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
