// The table of termination actions, shared by TerminationPosix.cpp and TerminationWin32.cpp: what
// differs between the platforms is how an ending signal or event reaches the program, not how the
// actions are kept. Only those two files include this header.
//
// The actions live in a fixed table of atomic slots: registering and unregistering never allocate,
// and code that runs them from a signal handler sees each slot whole or empty.
#pragma once

#include <atomic>
#include <iterator>

#include "Platform/Termination.h"

namespace Kvetra::Platform::TerminationSlots {

struct TSlot {
    std::atomic<TTerminationAction> Action{nullptr};
    std::atomic<void*> Context{nullptr};
};
static_assert(std::atomic<TTerminationAction>::is_always_lock_free);
static_assert(std::atomic<void*>::is_always_lock_free);

inline TSlot g_Slots[8];

// Takes a free slot; returns its index, or -1 when all are taken.
inline int Add(TTerminationAction action, void* context) {
    for (std::size_t i = 0; i < std::size(g_Slots); ++i) {
        if (g_Slots[i].Action.load() == nullptr) {
            // The context first: whoever sees the action sees its context too.
            g_Slots[i].Context.store(context);
            g_Slots[i].Action.store(action);
            return static_cast<int>(i);
        }
    }
    return -1;
}

inline void Remove(int id) {
    if (id >= 0 && static_cast<std::size_t>(id) < std::size(g_Slots)) {
        g_Slots[id].Action.store(nullptr);
    }
}

// Runs every registered action, in the order of the slots.
inline void RunAll() {
    for (TSlot& slot : g_Slots) {
        const TTerminationAction action = slot.Action.load();
        if (action != nullptr) {
            action(slot.Context.load());
        }
    }
}

}  // namespace Kvetra::Platform::TerminationSlots
