#include "SpanBudget.h"

#include <utility>

namespace Vantorel {

TStepBudget::TStepBudget(std::uint64_t steps, std::function<bool()> poll)
    : Remaining(steps), Poll(std::move(poll)) {}

bool TStepBudget::Spend(std::uint64_t steps) {
    if (steps > Remaining) {
        Remaining = 0;
        return false;
    }
    Remaining -= steps;
    if (steps >= UntilPoll) {
        UntilPoll = kPollSteps;
        if (Poll && Poll()) {
            StopSeen = true;
            Remaining = 0;
            return false;
        }
    } else {
        UntilPoll -= steps;
    }
    return true;
}

TStepBudget TStepBudget::Part(std::uint64_t share) const {
    TStepBudget part(share < Remaining ? share : Remaining, Poll);
    part.UntilPoll = UntilPoll;
    return part;
}

void TStepBudget::Settle(std::uint64_t share, const TStepBudget& part) {
    const std::uint64_t granted = share < Remaining ? share : Remaining;
    const std::uint64_t spent = granted - part.Remaining;
    Remaining -= spent < Remaining ? spent : Remaining;
    UntilPoll = part.UntilPoll;
    if (part.StopSeen) {
        StopSeen = true;
        Remaining = 0;
    }
}

}  // namespace Vantorel
