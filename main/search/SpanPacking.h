// Packing a set of items onto a given number of media, within a bounded number of steps: the exact
// search of planning several media, which finds a plan with one medium fewer on small collections
// or proves that none exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Item.h"
#include "SpanBudget.h"

namespace Vantorel {

// How far the exact packing goes in listing the ways to complete a medium.
struct TPackTuning {
    // The most ways to complete one medium that are tried, the best first.
    std::size_t CompletionsPerMedium = 64;
    // Up to this many items to complete a medium from, every way to complete it is found by
    // meeting in the middle (2^(n/2) sums for each half); more items are searched by SearchSubsets.
    std::size_t ExactCompletionItems = 32;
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
// order: a packing that exists has such a form too. A branch ends as soon as MartelloTothBound says
// the items left need more media than are left. With up to tuning.ExactCompletionItems items to
// choose from, every way to complete a medium is found by meeting in the middle, and with more
// items of which no three fit beside the opening one, every single and pair is listed; so when the
// budget lasts and no list was cut at tuning.CompletionsPerMedium, a failure is a proof
// (Impossible). Otherwise the ways to complete a medium are the reports of SearchSubsets, made
// full: a shortcut, whose failure proves nothing unless even the best fill leaves more than the
// slack.
TPackResult PackOntoMedia(std::span<const std::int64_t> sizes, std::int64_t capacity,
                          std::size_t media, TStepBudget& budget, const TPackTuning& tuning = {});

}  // namespace Vantorel
