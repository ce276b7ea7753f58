// Packing a set of items onto a given number of media, within a bounded number of steps: the part
// of planning several media that looks for a plan with fewer media than filling them one after
// another used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "Span.h"

namespace Vantorel {

// Steps a search may still take, shared by every part of it. `stop` (may be empty) is asked every
// 2^16 steps whether to end early; once it says yes, or the steps are used up, nothing more can be
// spent.
class TStepBudget {
  public:
    TStepBudget(std::uint64_t steps, std::function<bool()> stop = {});

    // Takes `steps` from the budget. Returns false, taking the rest, when fewer are left or a stop
    // was requested.
    bool Spend(std::uint64_t steps);

    std::uint64_t Left() const { return Remaining; }
    bool Exhausted() const { return Remaining == 0; }

  private:
    std::uint64_t Remaining;
    std::uint64_t UntilPoll;
    std::function<bool()> Stop;
};

enum class EPackOutcome {
    Packed,      // Media holds a packing
    Impossible,  // proved: no packing onto that many media exists
    Unknown,     // the budget ran out, or a shortcut left some packings untried
};

struct TPackResult {
    EPackOutcome Outcome = EPackOutcome::Unknown;
    // When Packed: at most the number of media asked for, none empty, each the positions in sizes
    // of its items in increasing order, their total at most capacity; every position on exactly
    // one.
    std::vector<TSelection> Media;
};

// Looks for a way to put every item of `sizes` (largest first, each from 1 to capacity) onto at
// most `media` media of `capacity` bytes.
//
// Media are filled one at a time, in the manner of Korf's bin completion: the largest item not yet
// placed opens the next medium, and the ways to complete that medium are tried best first (least
// left unused). Only ways that leave no more unused than the packing can still afford are tried
// (the media left, times the capacity, less the total of the items left), and of those only the
// ones to which no other item left could be added and which take items of equal size in their
// order: a packing that exists has such a form too. A branch ends as soon as MediaLowerBound says
// the items left need more media than are left. With up to tuning.ExactCompletionItems items to
// choose from, every way to complete a medium is found by meeting in the middle, so when the budget
// lasts and no list was cut at tuning.CompletionsPerMedium, a failure is a proof (Impossible). With
// more items the ways to complete a medium are the reports of SearchSubsets, made full: a shortcut,
// whose failure proves nothing unless even the best fill leaves more than the slack.
TPackResult PackOntoMedia(std::span<const std::int64_t> sizes, std::int64_t capacity,
                          std::size_t media, TStepBudget& budget, const TSpanTuning& tuning = {});

}  // namespace Vantorel
