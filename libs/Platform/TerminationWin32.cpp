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
// While a TStopRequest lives: whether Ctrl+C and Ctrl+Break are only noted, and whether one was.
volatile LONG g_StopMode = 0;
volatile LONG g_StopRequested = 0;

BOOL WINAPI RunActions(DWORD event) {
    if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && g_StopMode != 0 &&
        ::InterlockedCompareExchange(&g_StopRequested, 1, 0) == 0) {
        return TRUE;  // handled: the program ends itself once it has shown what it found
    }
    ::EnterCriticalSection(HoldLock());
    TerminationSlots::RunAll();
    // The lock stays taken: the process is about to end, and nothing may start another report.
    return FALSE;
}

void EnsureInstalled() {
    if (!g_Installed) {
        HoldLock();
        ::SetConsoleCtrlHandler(RunActions, TRUE);
        g_Installed = true;
    }
}

}  // namespace

int AddTerminationAction(TTerminationAction action, void* context) {
    EnsureInstalled();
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

TStopRequest::TStopRequest() {
    EnsureInstalled();
    g_StopRequested = 0;
    g_StopMode = 1;
}

TStopRequest::~TStopRequest() {
    g_StopMode = 0;
}

bool TStopRequest::Requested() {
    return g_StopRequested != 0;
}

void TStopRequest::EndIfRequested() {
    if (g_StopRequested == 0) {
        return;
    }
    // As the system ends a program on Ctrl+C: the actions first, then the exit code that says so.
    ::EnterCriticalSection(HoldLock());
    TerminationSlots::RunAll();
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace Kvetra::Platform
