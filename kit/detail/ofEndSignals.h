#pragma once

#include <csignal>

namespace kitDetail {

// SIGINT, SIGTERM and SIGHUP (the terminal closed) ask the running application to end instead of
// killing the process wherever it happens to be (possibly inside a GL call): the handler only
// records the signal, and the loop ends the process through its normal exit path the next time it
// checks. A second signal of the same kind finds the default action again, so a program
// that no longer reaches its loop can still be stopped.
class ScopedEndSignals {
public:
    ScopedEndSignals();
    ~ScopedEndSignals();
    ScopedEndSignals(const ScopedEndSignals&) = delete;
    ScopedEndSignals& operator=(const ScopedEndSignals&) = delete;

private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
    struct sigaction previousHangUp_ {};
};

// The signal that asked for the end, or 0.
int pendingEndSignal();

}  // namespace kitDetail
