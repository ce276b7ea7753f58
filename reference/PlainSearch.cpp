// The plain exhaustive search, written as the recursion it naturally is:
//
//   Visit(from, left): for each position p from `from` on whose item fits into left, add p to
//   the combination, count and perhaps report it, Visit(p + 1, left - size of p), remove p.
//
// Each call's state (the position it is at and what it has left) is a frame in a vector instead
// of on the machine stack, so a combination of a million items needs a million frames of heap,
// not of stack (16 bytes each, allocated at the start). It shares nothing with the program's search
// but the types of its interface, so that comparing the two compares two independent walks.
#include "PlainSearch.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace VantorelReference {

Vantorel::TSearchStats SearchSubsetsPlain(std::span<const std::int64_t> sizes, std::int64_t volume,
                                          const Vantorel::TSolutionReport& report,
                                          std::uint64_t visitLimit) {
    if (std::any_of(sizes.begin(), sizes.end(), [](std::int64_t size) { return size < 0; })) {
        throw std::invalid_argument("an item size is negative");
    }
    struct TFrame {
        std::size_t Position;  // the next position this call tries
        std::int64_t Left;     // the volume less the sizes of the combination it extends
    };
    const std::size_t n = sizes.size();
    // One frame a call: the calls nest at most one deeper than the number of items.
    std::vector<TFrame> frames(n + 1);
    std::size_t depth = 0;
    frames[0] = {0, volume};
    Vantorel::TSelection combination;
    std::int64_t best = volume;
    Vantorel::TSearchStats stats;
    for (;;) {
        TFrame& frame = frames[depth];
        std::size_t p = frame.Position;
        const std::int64_t left = frame.Left;
        while (p < n && sizes[p] > left) {
            ++p;
        }
        if (p == n) {
            // This call is over: return to its caller, which removes the position that led here.
            if (depth == 0) {
                break;
            }
            --depth;
            combination.pop_back();
            continue;
        }
        frame.Position = p + 1;
        const std::int64_t after = left - sizes[p];
        combination.push_back(p);
        ++stats.Visited;  // 2^64 visits are beyond any run
        if (after < best) {
            best = after;
            report(after, combination);
            if (best == 0) {
                stats.Finished = true;  // an exact fit: nothing can leave less
                return stats;
            }
        }
        if (stats.Visited == visitLimit) {
            return stats;
        }
        frames[++depth] = {p + 1, after};
    }
    stats.Finished = true;
    return stats;
}

}  // namespace VantorelReference
