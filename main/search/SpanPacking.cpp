// Packing items onto a fixed number of media, by bin completion within a step budget.
//
// The media are filled one at a time, each opened by the largest item left. For the medium being
// filled the search lists the ways to complete it ("completions": sets of other items that fit
// beside the opening one), best first, and tries them in that order, going back to the next one
// when the rest cannot be packed. Three facts keep the lists short without losing any packing:
// - Waste: the room left unused over all media is fixed, the media left times the capacity less
//   the total of the items left (the slack). A completion that leaves more than the slack unused
//   cannot be part of a packing.
// - Fullness: if an item left out fits into the room a completion leaves, moving it into this
//   medium keeps any packing a packing; so only completions that no item left out fits beside are
//   needed.
// - Equal sizes: items of one size are interchangeable, so a completion takes the first ones of
//   each run of equal sizes.
// A branch also ends when MartelloTothBound, over the items left, exceeds the media left.
//
// Completions are listed in one of three ways. Over more than a dozen candidates of which no three
// fit together (items above a quarter of the medium, Falkenauer's triplets), every single item and
// pair within the slack, found by binary search on the sorted sizes. Otherwise, over up to
// ExactCompletionItems candidates, by meeting in the middle: every subset total of each half, the
// second half sorted, and a heap that yields the pairs in order of decreasing total. Both find
// every completion in the slack, so a search that runs out of completions has proved that no
// packing exists. Over more candidates the list is the reports of SearchSubsets for the room, best
// first, each made full; it is a shortcut, and proves nothing unless even the best fill leaves
// more than the slack.
//
// The search keeps its own stack of media being filled, one entry per medium, instead of recursing.
#include "SpanPacking.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <queue>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "Base/CheckedArithmetic.h"
#include "Search.h"
#include "SpanBounds.h"

namespace Vantorel {

namespace {

constexpr std::uint64_t kStepsPerVisit = 8;
constexpr std::uint64_t kMostVisitsAtOnce = std::uint64_t{1} << 18;
// Up to this many candidates, meeting in the middle costs little whatever they are; beyond, the
// pairs are listed directly when no three fit together, which costs far less.
constexpr std::size_t kFewCandidates = 12;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Meeting in the middle holds 2^(n/2) totals per half: more than 40 candidates would take more
// memory than any gain is worth.
constexpr std::size_t kMostExactItems = 40;

struct TCompletions {
    std::vector<TSelection> List;  // each a medium's contents: the opening item, then the rest
    bool Complete = true;          // the list holds every completion the three facts allow
};

class TPacker {
  public:
    TPacker(std::span<const std::int64_t> sizes, std::int64_t capacity, TStepBudget& budget,
            const TPackTuning& tuning)
        : Sizes(sizes),
          Capacity(capacity),
          Budget(budget),
          ExactItems(std::min(tuning.ExactCompletionItems, kMostExactItems)),
          MostCompletions(std::max<std::size_t>(tuning.CompletionsPerMedium, 1)) {}

    TPackResult Pack(std::size_t media);

  private:
    struct TFrame {
        TSelection Remaining;  // positions, increasing
        std::size_t Media = 0;
        TCompletions Completions;
        std::size_t Next = 0;
    };

    enum class EExpansion { Solved, Failed, Branches };

    EExpansion Expand(TFrame& frame);
    void ListByHalves(std::span<const std::size_t> candidates, std::size_t opening,
                      std::int64_t room, std::int64_t leastFill, TCompletions& out);
    // When no three candidates fit together: every single and pair, so the list is complete.
    void ListByPairs(std::span<const std::size_t> candidates, std::size_t opening,
                     std::int64_t room, std::int64_t leastFill, TCompletions& out);
    void ListBySearch(std::span<const std::size_t> candidates, std::size_t opening,
                      std::int64_t room, std::int64_t leastFill, TCompletions& out);

    std::span<const std::int64_t> Sizes;
    std::int64_t Capacity;
    TStepBudget& Budget;
    std::size_t ExactItems;
    std::size_t MostCompletions;
    bool Exhaustive = true;  // every list so far was complete and the budget lasted
};

// The slack of `count` media holding items of `total` bytes, at most kMax: no medium's waste can
// come near kMax, so a larger slack allows everything, as kMax does.
std::int64_t SlackOf(std::size_t count, std::int64_t capacity, std::uint64_t totalLow,
                     std::uint64_t totalHigh) {
    // count * capacity - total, with total given as high * 2^64 + low.
    __extension__ using TWide = unsigned __int128;
    const TWide room = static_cast<TWide>(count) * static_cast<TWide>(capacity);
    const TWide total = (static_cast<TWide>(totalHigh) << 64) | totalLow;
    if (total > room) {
        return -1;
    }
    const TWide slack = room - total;
    return slack > static_cast<TWide>(kMax) ? kMax : static_cast<std::int64_t>(slack);
}

// Whether no three of the candidates fit into room together: then the three smallest do not.
bool AtMostPairs(std::span<const std::size_t> candidates, std::span<const std::int64_t> sizes,
                 std::int64_t room) {
    const std::size_t c = candidates.size();
    if (c < 3) {
        return true;
    }
    std::int64_t sum = sizes[candidates[c - 1]];
    for (std::size_t i = c - 2; i + 3 >= c; --i) {
        if (sizes[candidates[i]] > room - sum) {
            return true;
        }
        sum += sizes[candidates[i]];
    }
    return false;
}

TPacker::EExpansion TPacker::Expand(TFrame& frame) {
    const TSelection& remaining = frame.Remaining;
    if (remaining.empty()) {
        return EExpansion::Solved;
    }
    if (!Budget.Spend(remaining.size())) {
        Exhaustive = false;
        return EExpansion::Failed;
    }
    std::vector<std::int64_t> left;
    left.reserve(remaining.size());
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    for (const std::size_t position : remaining) {
        left.push_back(Sizes[position]);
        const auto size = static_cast<std::uint64_t>(Sizes[position]);
        high += (low + size < low) ? 1 : 0;
        low += size;
    }
    if (MartelloTothBound(left, Capacity) > frame.Media) {
        return EExpansion::Failed;
    }
    if (frame.Media == 1) {
        return EExpansion::Solved;  // the bound says they fit together
    }
    const std::int64_t slack = SlackOf(frame.Media, Capacity, low, high);
    const std::size_t opening = remaining.front();
    const std::int64_t room = Capacity - Sizes[opening];
    const std::int64_t leastFill = slack >= room ? 0 : room - slack;
    const std::span<const std::size_t> candidates = std::span(remaining).subspan(1);
    frame.Completions = {};
    if (room == 0) {
        frame.Completions.List.push_back({opening});  // it fills the medium alone
    } else if (candidates.size() > kFewCandidates && AtMostPairs(candidates, Sizes, room)) {
        ListByPairs(candidates, opening, room, leastFill, frame.Completions);
    } else if (candidates.size() <= ExactItems) {
        ListByHalves(candidates, opening, room, leastFill, frame.Completions);
    } else {
        ListBySearch(candidates, opening, room, leastFill, frame.Completions);
    }
    Exhaustive = Exhaustive && frame.Completions.Complete;
    return EExpansion::Branches;
}

void TPacker::ListByHalves(std::span<const std::size_t> candidates, std::size_t opening,
                           std::int64_t room, std::int64_t leastFill, TCompletions& out) {
    const std::size_t c = candidates.size();
    const std::size_t firstHalf = c / 2;
    const std::size_t secondHalf = c - firstHalf;
    if (!Budget.Spend((std::uint64_t{1} << firstHalf) +
                      (std::uint64_t{1} << secondHalf) * (secondHalf + 1))) {
        out.Complete = false;
        return;
    }
    // Every subset total of candidates [from, from + count) that fits into room, with its mask.
    using TTotal = std::pair<std::int64_t, std::uint64_t>;
    const auto totals = [&](std::size_t from, std::size_t count) {
        std::vector<std::int64_t> all(std::size_t{1} << count);
        std::vector<TTotal> fitting;
        all[0] = 0;
        fitting.emplace_back(0, 0);
        for (std::uint64_t mask = 1; mask < all.size(); ++mask) {
            const std::int64_t without = all[mask & (mask - 1)];
            const std::int64_t size =
                Sizes[candidates[from + static_cast<std::size_t>(std::countr_zero(mask))]];
            std::int64_t with = kMax;
            if (without <= room && Kvetra::CheckedAdd(without, size, &with) && with <= room) {
                fitting.emplace_back(with, mask << from);
            } else {
                with = kMax;
            }
            all[mask] = with;
        }
        return fitting;
    };
    const std::vector<TTotal> first = totals(0, firstHalf);
    std::vector<TTotal> second = totals(firstHalf, secondHalf);
    std::sort(second.begin(), second.end());

    // Candidates that do not start a run of equal sizes: a completion taking one of them must take
    // the one before it too.
    std::uint64_t notRunStart = 0;
    for (std::size_t i = 1; i < c; ++i) {
        if (Sizes[candidates[i]] == Sizes[candidates[i - 1]]) {
            notRunStart |= std::uint64_t{1} << i;
        }
    }
    const std::uint64_t all = c == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << c) - 1;

    // The heap holds, for each total of the first half, the largest fitting total of the second
    // half not yet taken; the largest sum comes out first, ties in a fixed order.
    using TEntry = std::tuple<std::int64_t, std::size_t, std::size_t>;  // sum, first, second
    const auto worse = [](const TEntry& a, const TEntry& b) {
        if (std::get<0>(a) != std::get<0>(b)) {
            return std::get<0>(a) < std::get<0>(b);
        }
        return std::make_pair(std::get<1>(a), std::get<2>(a)) >
               std::make_pair(std::get<1>(b), std::get<2>(b));
    };
    std::priority_queue<TEntry, std::vector<TEntry>, decltype(worse)> heap(worse);
    for (std::size_t a = 0; a < first.size(); ++a) {
        const std::int64_t rest = room - first[a].first;
        const auto end = std::upper_bound(second.begin(), second.end(),
                                          TTotal{rest, std::numeric_limits<std::uint64_t>::max()});
        if (end != second.begin()) {
            const auto b = static_cast<std::size_t>(end - second.begin()) - 1;
            if (first[a].first + second[b].first >= leastFill) {
                heap.emplace(first[a].first + second[b].first, a, b);
            }
        }
    }
    // Pairs that are not full or not in order are passed over; a list that would need more of them
    // than this is cut short.
    const std::uint64_t mostLooks = 64 * MostCompletions + 4096;
    std::uint64_t looks = 0;
    while (!heap.empty()) {
        if (out.List.size() == MostCompletions || looks == mostLooks || !Budget.Spend(1)) {
            out.Complete = false;
            return;
        }
        ++looks;
        const auto [sum, a, b] = heap.top();
        heap.pop();
        if (b > 0 && first[a].first + second[b - 1].first >= leastFill) {
            heap.emplace(first[a].first + second[b - 1].first, a, b - 1);
        }
        const std::uint64_t mask = first[a].second | second[b].second;
        if ((mask & ~(mask << 1) & notRunStart) != 0) {
            continue;  // takes an item of a run without the one before it
        }
        const std::uint64_t leftOut = ~mask & all;
        if (leftOut != 0) {
            // The smallest item left out is the one at the highest position.
            const std::size_t smallest = 63 - static_cast<std::size_t>(std::countl_zero(leftOut));
            if (Sizes[candidates[smallest]] <= room - sum) {
                continue;  // it would still fit: not full
            }
        }
        TSelection medium{opening};
        for (std::size_t i = 0; i < c; ++i) {
            if ((mask >> i & 1) != 0) {
                medium.push_back(candidates[i]);
            }
        }
        out.List.push_back(std::move(medium));
    }
}

void TPacker::ListByPairs(std::span<const std::size_t> candidates, std::size_t opening,
                          std::int64_t room, std::int64_t leastFill, TCompletions& out) {
    const std::size_t c = candidates.size();
    const auto size = [&](std::size_t i) { return Sizes[candidates[i]]; };
    // The first candidate from `from` on of size at most v (sizes decrease along the list).
    const auto firstAtMost = [&](std::size_t from, std::int64_t v) {
        std::size_t low = from;
        std::size_t high = c;
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (size(mid) > v) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        return low;
    };
    struct TFound {
        std::int64_t Sum;
        std::size_t A;
        std::size_t B;  // c for a single
    };
    std::vector<TFound> found;
    // Found beyond this many, the list is cut to the best and is no longer complete.
    const std::size_t most = 4 * MostCompletions;
    std::uint64_t looks = 0;
    const std::size_t firstFitting = firstAtMost(0, room);
    if (firstFitting == c && leastFill == 0) {
        out.List.push_back({opening});  // nothing fits beside it: it is full alone
        return;
    }
    for (std::size_t a = firstFitting; a < c; ++a) {
        if (a > 0 && size(a) == size(a - 1)) {
            continue;  // equal sizes: a completion takes the first of a run
        }
        const std::int64_t rest = room - size(a);
        // Alone it must leave too little room for any other candidate.
        const std::size_t smallestOther = a + 1 < c ? c - 1 : (c >= 2 ? c - 2 : c);
        if (size(a) >= leastFill && (smallestOther >= c || size(smallestOther) > rest)) {
            found.push_back({size(a), a, c});
        }
        for (std::size_t b = firstAtMost(a + 1, rest); b < c; ++b) {
            ++looks;
            const std::int64_t sum = size(a) + size(b);
            if (sum < leastFill) {
                break;  // smaller ones only leave more
            }
            if (size(b) == size(b - 1) && b - 1 != a) {
                continue;
            }
            found.push_back({sum, a, b});
            if (found.size() > most) {
                break;
            }
        }
        if (found.size() > most || !Budget.Spend(1 + looks)) {
            out.Complete = false;
            break;
        }
        looks = 0;
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const TFound& x, const TFound& y) { return x.Sum > y.Sum; });
    if (found.size() > MostCompletions) {
        found.resize(MostCompletions);
        out.Complete = false;
    }
    for (const TFound& f : found) {
        TSelection medium{opening, candidates[f.A]};
        if (f.B < c) {
            medium.push_back(candidates[f.B]);
        }
        out.List.push_back(std::move(medium));
    }
}

void TPacker::ListBySearch(std::span<const std::size_t> candidates, std::size_t opening,
                           std::int64_t room, std::int64_t leastFill, TCompletions& out) {
    std::vector<std::int64_t> sizes;
    sizes.reserve(candidates.size());
    for (const std::size_t position : candidates) {
        sizes.push_back(Sizes[position]);
    }
    // The last reports are the best: keep a few more than can be used, as some coincide once full.
    const std::size_t keep = 2 * MostCompletions;
    std::vector<std::pair<std::int64_t, TSelection>> reports;  // ring of the last `keep`
    std::size_t count = 0;
    // A visit of SearchSubsets costs several steps' time, its bounds' upkeep included.
    // At most a few milliseconds at a time, so that a stop is seen soon.
    const std::uint64_t limit =
        std::clamp<std::uint64_t>(Budget.Left() / (2 * kStepsPerVisit), 1, kMostVisitsAtOnce);
    const TSearchStats stats = SearchSubsets(
        sizes, room,
        [&](std::int64_t remainder, const TSelection& selection) {
            if (room - remainder < leastFill) {
                return;
            }
            if (reports.size() < keep) {
                reports.emplace_back(remainder, selection);
            } else {
                reports[count % keep] = {remainder, selection};
            }
            ++count;
        },
        limit);
    const bool spent = Budget.Spend(
        std::min(stats.Visited, Budget.Left() / kStepsPerVisit) * kStepsPerVisit + sizes.size());
    if (count == 0) {
        // Nothing within the slack was reported. When the search finished, that is a proof: the
        // best fill leaves more than the slack, or nothing fits beside the opening item at all,
        // and then the opening item alone is the one full completion (if the slack allows it).
        out.Complete = stats.Finished && spent;
        if (out.Complete && leastFill == 0 && (sizes.empty() || sizes.back() > room)) {
            out.List.push_back({opening});
        }
        return;
    }
    out.Complete = false;

    std::vector<char> taken(candidates.size(), 0);
    for (std::size_t k = 0; k < reports.size() && out.List.size() < MostCompletions; ++k) {
        // Newest first: the ring's newest is at count - 1.
        const auto& [remainder, selection] = reports[(count - 1 - k) % keep];
        std::fill(taken.begin(), taken.end(), 0);
        std::int64_t left = remainder;
        for (const std::size_t i : selection) {
            taken[i] = 1;
        }
        // Full: add every item left out that still fits, largest first.
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (taken[i] == 0 && sizes[i] <= left) {
                taken[i] = 1;
                left -= sizes[i];
            }
        }
        // In order: within each run of equal sizes take the first ones.
        for (std::size_t i = 0; i < candidates.size();) {
            std::size_t end = i;
            std::size_t inRun = 0;
            while (end < candidates.size() && sizes[end] == sizes[i]) {
                inRun += taken[end];
                ++end;
            }
            for (std::size_t j = i; j < end; ++j) {
                taken[j] = j - i < inRun ? 1 : 0;
            }
            i = end;
        }
        TSelection medium{opening};
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (taken[i] != 0) {
                medium.push_back(candidates[i]);
            }
        }
        if (std::find(out.List.begin(), out.List.end(), medium) == out.List.end()) {
            out.List.push_back(std::move(medium));
        }
        if (!Budget.Spend(candidates.size())) {
            break;
        }
    }
}

TPackResult TPacker::Pack(std::size_t media) {
    TPackResult result;
    if (media == 0) {
        result.Outcome = Sizes.empty() ? EPackOutcome::Packed : EPackOutcome::Impossible;
        return result;
    }
    std::vector<TFrame> stack(1);
    stack[0].Media = media;
    stack[0].Remaining.resize(Sizes.size());
    for (std::size_t i = 0; i < Sizes.size(); ++i) {
        stack[0].Remaining[i] = i;
    }
    bool expand = true;
    while (!stack.empty()) {
        TFrame& frame = stack.back();
        if (expand) {
            const EExpansion expansion = Expand(frame);
            if (expansion == EExpansion::Solved) {
                for (std::size_t k = 0; k + 1 < stack.size(); ++k) {
                    result.Media.push_back(stack[k].Completions.List[stack[k].Next - 1]);
                }
                if (!frame.Remaining.empty()) {
                    result.Media.push_back(frame.Remaining);
                }
                result.Outcome = EPackOutcome::Packed;
                return result;
            }
            if (expansion == EExpansion::Failed) {
                stack.pop_back();
                expand = false;
                continue;
            }
        }
        if (Budget.Exhausted()) {
            Exhaustive = false;
            break;
        }
        if (frame.Next == frame.Completions.List.size()) {
            stack.pop_back();
            expand = false;
            continue;
        }
        const TSelection& medium = frame.Completions.List[frame.Next++];
        TFrame child;
        child.Media = frame.Media - 1;
        child.Remaining.reserve(frame.Remaining.size() - medium.size());
        std::set_difference(frame.Remaining.begin(), frame.Remaining.end(), medium.begin(),
                            medium.end(), std::back_inserter(child.Remaining));
        stack.push_back(std::move(child));
        expand = true;
    }
    result.Outcome = Exhaustive ? EPackOutcome::Impossible : EPackOutcome::Unknown;
    return result;
}

}  // namespace

TPackResult PackOntoMedia(std::span<const std::int64_t> sizes, std::int64_t capacity,
                          std::size_t media, TStepBudget& budget, const TPackTuning& tuning) {
    if (capacity < 1) {
        throw std::invalid_argument("the capacity of a medium must be at least 1");
    }
    if (!std::is_sorted(sizes.begin(), sizes.end(), std::greater<>())) {
        throw std::invalid_argument("the item sizes are not sorted largest first");
    }
    if (!sizes.empty() && (sizes.back() < 1 || sizes.front() > capacity)) {
        throw std::invalid_argument("an item size is not between 1 and the capacity");
    }
    TPacker packer(sizes, capacity, budget, tuning);
    return packer.Pack(media);
}

}  // namespace Vantorel
