// First-fit and best-fit decreasing, each in O(n log m) for n items onto m media.
//
// First fit keeps a tree over the media in the order they were opened, each node holding the
// largest room below it; the first medium with room for an item is found by going down the tree,
// left whenever the left part has room. The tree doubles when the media outgrow it.
//
// Best fit keeps the open media in a set ordered by room; the medium where an item leaves the least
// room is the first with room at least its size. Items come largest first, so a medium whose room
// is below the smallest item can never take another one and leaves the set, which keeps the set
// small when media fill up well.
#include "SpanFit.h"

#include <algorithm>
#include <set>
#include <utility>

namespace Vantorel {

void TPacking::Add(std::vector<std::uint32_t> items, std::int64_t load) {
    Media.push_back(std::move(items));
    Loads.push_back(load);
}

void TPacking::RemoveAt(std::size_t k) {
    if (k + 1 != Media.size()) {
        Media[k] = std::move(Media.back());
        Loads[k] = Loads.back();
    }
    Media.pop_back();
    Loads.pop_back();
}

namespace {

// The largest room of the media below each node, leaves in the order the media were opened.
class TRoomTree {
  public:
    // The first medium with room of at least `size`, or -1.
    std::ptrdiff_t FirstWithRoom(std::int64_t size) const {
        if (Leaves == 0 || Tree[1] < size) {
            return -1;
        }
        std::size_t node = 1;
        while (node < Leaves) {
            node = Tree[2 * node] >= size ? 2 * node : 2 * node + 1;
        }
        return static_cast<std::ptrdiff_t>(node - Leaves);
    }

    void Set(std::size_t medium, std::int64_t room) {
        if (medium >= Leaves) {
            Grow(medium + 1);
        }
        std::size_t node = medium + Leaves;
        Tree[node] = room;
        for (node /= 2; node >= 1; node /= 2) {
            Tree[node] = std::max(Tree[2 * node], Tree[2 * node + 1]);
        }
    }

  private:
    void Grow(std::size_t needed) {
        std::size_t leaves = std::max<std::size_t>(Leaves, 64);
        while (leaves < needed) {
            leaves *= 2;
        }
        std::vector<std::int64_t> tree(2 * leaves, -1);
        for (std::size_t i = 0; i < Leaves; ++i) {
            tree[leaves + i] = Tree[Leaves + i];
        }
        for (std::size_t node = leaves - 1; node >= 1; --node) {
            tree[node] = std::max(tree[2 * node], tree[2 * node + 1]);
        }
        Tree = std::move(tree);
        Leaves = leaves;
    }

    std::vector<std::int64_t> Tree;
    std::size_t Leaves = 0;
};

}  // namespace

TPacking FirstFitDecreasing(std::span<const std::int64_t> sizes, std::int64_t capacity) {
    TPacking packing;
    TRoomTree rooms;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::int64_t size = sizes[i];
        std::ptrdiff_t medium = rooms.FirstWithRoom(size);
        if (medium < 0) {
            medium = static_cast<std::ptrdiff_t>(packing.Count());
            packing.Add({}, 0);
        }
        const auto k = static_cast<std::size_t>(medium);
        packing.Media[k].push_back(static_cast<std::uint32_t>(i));
        packing.Loads[k] += size;  // at most the capacity: the medium had room for it
        rooms.Set(k, capacity - packing.Loads[k]);
    }
    return packing;
}

TPacking BestFitDecreasing(std::span<const std::int64_t> sizes, std::int64_t capacity,
                           TStepBudget* budget) {
    TPacking packing;
    if (sizes.empty()) {
        return packing;
    }
    const std::int64_t smallest = sizes.back();
    std::set<std::pair<std::int64_t, std::uint32_t>> open;  // room, medium
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (budget != nullptr && !budget->Spend(1) && budget->Stopped()) {
            break;
        }
        const std::int64_t size = sizes[i];
        const auto found = open.lower_bound({size, 0});
        std::size_t k = 0;
        if (found == open.end()) {
            k = packing.Count();
            packing.Add({}, 0);
        } else {
            k = found->second;
            open.erase(found);
        }
        packing.Media[k].push_back(static_cast<std::uint32_t>(i));
        packing.Loads[k] += size;
        const std::int64_t room = capacity - packing.Loads[k];
        if (room >= smallest) {
            open.emplace(room, static_cast<std::uint32_t>(k));
        }
    }
    return packing;
}

}  // namespace Vantorel
