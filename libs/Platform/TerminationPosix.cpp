// Ending signals on POSIX systems.
//
// One handler serves every ending signal: it runs the registered actions in order, puts the
// signal's default action back and raises the signal again, so that the program ends exactly as it
// would have without the handler (a shell sees "killed by SIGINT", not an exit code). The signal is
// blocked while its handler runs, so the raised one is delivered, with its default action, when
// the handler returns. The actions are kept in TerminationSlots.h.
#include <pthread.h>
#include <signal.h>

#include "Platform/Termination.h"
#include "Platform/TerminationSlots.h"

namespace Kvetra::Platform {
namespace {

// Signals whose default action ends the process and that arrive from outside the program (the
// faults a program raises itself, such as SIGSEGV, are left to their defaults and to sanitizers).
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
    SIGUSR2, SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
};

bool g_Installed = false;
thread_local int g_HoldDepth = 0;
// While a TStopRequest lives: whether stopping signals are only noted, and the first one noted.
volatile sig_atomic_t g_StopMode = 0;
volatile sig_atomic_t g_StopSignal = 0;
thread_local sigset_t g_MaskBeforeHold;

template <typename TEach>
void ForEachEndingSignal(TEach&& each) {
    for (const int signalNumber : kEndingSignals) {
        each(signalNumber);
    }
#ifdef SIGRTMIN
    // The real-time signals, where the system has them (Linux, FreeBSD; not macOS).
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
        each(signalNumber);
    }
#endif
}

bool AsksToStop(int signalNumber) {
    return signalNumber == SIGINT || signalNumber == SIGTERM || signalNumber == SIGHUP;
}

extern "C" void RunActionsAndEnd(int signalNumber) {
    if (g_StopMode != 0 && g_StopSignal == 0 && AsksToStop(signalNumber)) {
        g_StopSignal = signalNumber;
        return;
    }
    TerminationSlots::RunAll();
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

void InstallHandlers() {
    struct sigaction handler {};
    handler.sa_handler = RunActionsAndEnd;
    handler.sa_flags = SA_RESTART;
    sigemptyset(&handler.sa_mask);
    // Every ending signal is blocked while the actions run, so that a second one cannot run them
    // again halfway.
    ForEachEndingSignal(
        [&handler](int signalNumber) { sigaddset(&handler.sa_mask, signalNumber); });
    ForEachEndingSignal([&handler](int signalNumber) {
        struct sigaction previous {};
        if (::sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
            return;  // ignored by the parent (or not a signal here): left as it is
        }
        ::sigaction(signalNumber, &handler, nullptr);
    });
}

void EnsureInstalled() {
    if (!g_Installed) {
        InstallHandlers();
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

void KeepEndingSignalsFromThisThread() {
    sigset_t ending;
    sigemptyset(&ending);
    ForEachEndingSignal([&ending](int signalNumber) { sigaddset(&ending, signalNumber); });
    ::pthread_sigmask(SIG_BLOCK, &ending, nullptr);
}

TTerminationHold::TTerminationHold() {
    if (g_HoldDepth++ > 0) {
        return;
    }
    sigset_t ending;
    sigemptyset(&ending);
    ForEachEndingSignal([&ending](int signalNumber) { sigaddset(&ending, signalNumber); });
    ::pthread_sigmask(SIG_BLOCK, &ending, &g_MaskBeforeHold);
}

TTerminationHold::~TTerminationHold() {
    if (--g_HoldDepth > 0) {
        return;
    }
    ::pthread_sigmask(SIG_SETMASK, &g_MaskBeforeHold, nullptr);
}

TStopRequest::TStopRequest() {
    EnsureInstalled();
    g_StopSignal = 0;
    g_StopMode = 1;
}

TStopRequest::~TStopRequest() {
    g_StopMode = 0;
}

bool TStopRequest::Requested() {
    return g_StopSignal != 0;
}

void TStopRequest::EndIfRequested() {
    const int signalNumber = g_StopSignal;
    if (signalNumber == 0) {
        return;
    }
    g_StopMode = 0;
    // As the handler does: the actions, then the signal again with its default action. It is
    // blocked while this runs, like inside the handler, and ends the program when let through.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &only, &before);
    TerminationSlots::RunAll();
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace Kvetra::Platform
