// What happens when a signal ends the program: the work that must still be done (the terminal put
// back as it was, the list of the chosen items saved), and holding such signals off while a
// report is being written, so that the screen only ever shows whole reports.
//
// On POSIX systems the ending signals are those whose default action ends the process and that
// can come from outside: SIGHUP, SIGINT (Ctrl+C), SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
// SIGUSR2 and the like, and the real-time signals. A signal that the parent process ignores stays
// ignored: nohup and `trap '' TERM` keep working. On Windows the ending events are Ctrl+C,
// Ctrl+Break and the closing of the console window.
#pragma once

namespace Kvetra::Platform {

// Work to do before the program ends by a signal. On POSIX systems it runs inside the signal
// handler, so it may only make calls that are safe there (write, open, rename, tcsetattr; no
// allocation, no lock, no C or C++ stream); on Windows it runs on a thread of its own while the
// program's threads are held off (see TTerminationHold).
using TTerminationAction = void (*)(void* context);

// Registers an action, run with context when an ending signal arrives, after the actions
// registered before it. The handlers are installed at the first registration, before this
// returns, so an action is in force from the moment it is registered. At most eight actions at a
// time; returns -1 when all eight slots are taken. Call from the main thread.
int AddTerminationAction(TTerminationAction action, void* context);

// Unregisters the action with this id (from AddTerminationAction); -1 does nothing.
void RemoveTerminationAction(int id);

// Leaves ending signals to the program's other threads for as long as the calling thread lives: a
// worker thread calls this first, so that a signal always reaches the main thread, which holds it
// off while it writes a report. On Windows, where the events arrive on a thread of their own, it
// does nothing.
void KeepEndingSignalsFromThisThread();

// While one lives, ending signals are held off on this thread: one that arrives meanwhile takes
// effect, running the actions, as soon as the outermost hold ends. Holds nest. On Windows the
// events wait for the hold the same way.
class TTerminationHold {
  public:
    TTerminationHold();
    ~TTerminationHold();
    TTerminationHold(const TTerminationHold&) = delete;
    TTerminationHold& operator=(const TTerminationHold&) = delete;
};

// While one lives, the signals by which a user asks the program to stop (SIGINT, as Ctrl+C sends
// it, SIGTERM and SIGHUP; on Windows Ctrl+C and Ctrl+Break) do not end the program at once: the
// first is noted and Requested turns true, so that the work in hand can end itself early and show
// what it has found. A second one ends the program at once, as without it, and so does every other
// ending signal. A signal that the parent ignores stays ignored. One at a time, on the main thread.
class TStopRequest {
  public:
    TStopRequest();
    ~TStopRequest();
    TStopRequest(const TStopRequest&) = delete;
    TStopRequest& operator=(const TStopRequest&) = delete;

    // Whether a stop has been asked for. Cheap: a read of one flag.
    static bool Requested();

    // When a stop was asked for, ends the program now by that signal, after the termination
    // actions, exactly as the signal would have ended it at once; otherwise does nothing.
    void EndIfRequested();
};

}  // namespace Kvetra::Platform
