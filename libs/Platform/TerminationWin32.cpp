// Ending events on Windows: Ctrl+C, Ctrl+Break and the closing of the console window.
//
// The system calls a console control handler on a thread of its own. Ours takes the hold lock,
// which a thread that holds events off owns, so the actions never run in the middle of a report;
// it then runs the actions and lets the next handler, in the end the system's, end the process.
#include "Platform/Termination.h"

#include <windows.h>

#include <atomic>
#include <iterator>

namespace Kvetra::Platform {
namespace {

struct TSlot {
    std::atomic<TTerminationAction> Action{nullptr};
    std::atomic<void*> Context{nullptr};
};
TSlot g_Slots[8];

// Taken by every hold and by the handler; recursive, so holds nest on one thread.
CRITICAL_SECTION* HoldLock() {
    static CRITICAL_SECTION* const lock = [] {
        auto* created = new CRITICAL_SECTION;
        ::InitializeCriticalSection(created);
        return created;
    }();
    return lock;
}

bool g_Installed = false;

BOOL WINAPI RunActions(DWORD /*event*/) {
    ::EnterCriticalSection(HoldLock());
    for (TSlot& slot : g_Slots) {
        const TTerminationAction action = slot.Action.load();
        if (action != nullptr) {
            action(slot.Context.load());
        }
    }
    // The lock stays taken: the process is about to end, and nothing may start another report.
    return FALSE;
}

}  // namespace

int AddTerminationAction(TTerminationAction action, void* context) {
    if (!g_Installed) {
        HoldLock();
        ::SetConsoleCtrlHandler(RunActions, TRUE);
        g_Installed = true;
    }
    for (std::size_t i = 0; i < std::size(g_Slots); ++i) {
        if (g_Slots[i].Action.load() == nullptr) {
            g_Slots[i].Context.store(context);
            g_Slots[i].Action.store(action);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void RemoveTerminationAction(int id) {
    if (id >= 0 && static_cast<std::size_t>(id) < std::size(g_Slots)) {
        g_Slots[id].Action.store(nullptr);
    }
}

void KeepEndingSignalsFromThisThread() {}

TTerminationHold::TTerminationHold() {
    ::EnterCriticalSection(HoldLock());
}

TTerminationHold::~TTerminationHold() {
    ::LeaveCriticalSection(HoldLock());
}

}  // namespace Kvetra::Platform
