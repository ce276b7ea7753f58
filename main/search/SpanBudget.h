// The steps a search for a better plan may still take, shared by every part of it.
#pragma once

#include <cstdint>
#include <functional>

namespace Vantorel {

// A count of steps that every part of a search spends from. `poll` (may be empty) is called once
// every kPollSteps steps spent: it may report progress, and returning true ends the search early.
// Once it has, or the steps are used up, nothing more can be spent.
class TStepBudget {
  public:
    static constexpr std::uint64_t kPollSteps = std::uint64_t{1} << 12;

    explicit TStepBudget(std::uint64_t steps, std::function<bool()> poll = {});

    // Takes `steps` from the budget. Returns false, taking the rest, when fewer are left or the
    // poll asked to stop.
    bool Spend(std::uint64_t steps);

    std::uint64_t Left() const { return Remaining; }
    bool Exhausted() const { return Remaining == 0; }
    // True once the poll asked to stop (not merely when the steps ran out).
    bool Stopped() const { return StopSeen; }

    // A budget of at most `share` of these steps for one part of the search, polling as this one
    // does. Settle it when that part is done.
    TStepBudget Part(std::uint64_t share) const;
    // Takes what `part`, made by Part(share), spent; a stop it saw ends this budget too.
    void Settle(std::uint64_t share, const TStepBudget& part);

  private:
    std::uint64_t Remaining;
    std::uint64_t UntilPoll = kPollSteps;
    std::function<bool()> Poll;
    bool StopSeen = false;
};

}  // namespace Vantorel
