// Ending events on Windows: Ctrl+C, Ctrl+Break and the closing of the console window.
//
// The system calls a console control handler on a thread of its own. Ours takes the hold lock,
// which a thread that holds events off owns, so the actions never run in the middle of a report;
// it then runs the actions and lets the next handler, in the end the system's, end the process.
#include <windows.h>

#include "Platform/Termination.h"
#include "Platform/TerminationSlots.h"

namespace Kvetra::Platform {
namespace {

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
    TerminationSlots::RunAll();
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
    return TerminationSlots::Add(action, context);
}

void RemoveTerminationAction(int id) {
    TerminationSlots::Remove(id);
}

void KeepEndingSignalsFromThisThread() {}

TTerminationHold::TTerminationHold() {
    ::EnterCriticalSection(HoldLock());
}

TTerminationHold::~TTerminationHold() {
    ::LeaveCriticalSection(HoldLock());
}

}  // namespace Kvetra::Platform
