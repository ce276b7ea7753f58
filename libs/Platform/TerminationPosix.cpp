// Ending signals on POSIX systems.
//
// One handler serves every ending signal: it runs the registered actions in order, puts the
// signal's default action back and raises the signal again, so that the program ends exactly as it
// would have without the handler (a shell sees "killed by SIGINT", not an exit code). The signal is
// blocked while its handler runs, so the raised one is delivered, with its default action, when
// the handler returns. The actions live in a fixed table of atomic slots: registering and
// unregistering never allocate, and a handler that interrupts either sees a slot whole or empty.
#include "Platform/Termination.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <iterator>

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

struct TSlot {
    std::atomic<TTerminationAction> Action{nullptr};
    std::atomic<void*> Context{nullptr};
};
TSlot g_Slots[8];
static_assert(std::atomic<TTerminationAction>::is_always_lock_free);
static_assert(std::atomic<void*>::is_always_lock_free);

bool g_Installed = false;
thread_local int g_HoldDepth = 0;
thread_local sigset_t g_MaskBeforeHold;

template <typename TEach>
void ForEachEndingSignal(TEach&& each) {
    for (const int signalNumber : kEndingSignals) {
        each(signalNumber);
    }
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
        each(signalNumber);
    }
}

extern "C" void RunActionsAndEnd(int signalNumber) {
    for (TSlot& slot : g_Slots) {
        const TTerminationAction action = slot.Action.load();
        if (action != nullptr) {
            action(slot.Context.load());
        }
    }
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

}  // namespace

int AddTerminationAction(TTerminationAction action, void* context) {
    if (!g_Installed) {
        InstallHandlers();
        g_Installed = true;
    }
    for (std::size_t i = 0; i < std::size(g_Slots); ++i) {
        if (g_Slots[i].Action.load() == nullptr) {
            // The context first: a handler that sees the action sees its context too.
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

}  // namespace Kvetra::Platform
