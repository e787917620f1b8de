#pragma once

#include <signal.h>
#include <sys/types.h>

// SIGINT, SIGTERM and SIGHUP (the terminal closed) ask the program to end instead of
// killing the process wherever it happens to be (possibly inside a GL call): while an
// ofScopedEndSignals lives, the handler only records the signal, passes it on to the
// process given to ofPassEndSignalsTo, and the program ends through its normal exit path
// the next time it looks (ofGetEndSignal). ofRunApp holds one for its run, and its loop
// ends the application with status 128 + the signal. A scope opened inside another keeps
// a signal that came before it, so a program that holds one from its first output file on
// loses no signal that comes before ofRunApp's.

// What a signal after the first does.
enum class ofEndSignalRepeat {
    // A second signal of the same kind finds the default action again, so a program that
    // no longer reaches its loop can still be stopped. A call it interrupts restarts.
    kills,
    // Every signal is recorded and passed on again, and a call it interrupts returns at
    // once (EINTR), so a program waiting for another process looks at it straight away.
    isPassedOn,
};

class ofScopedEndSignals {
public:
    explicit ofScopedEndSignals(ofEndSignalRepeat repeat = ofEndSignalRepeat::kills);
    ~ofScopedEndSignals();
    ofScopedEndSignals(const ofScopedEndSignals&) = delete;
    ofScopedEndSignals& operator=(const ofScopedEndSignals&) = delete;

private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
    struct sigaction previousHangUp_ {};
};

// The signal that asked for the end since the outermost open ofScopedEndSignals began, or 0.
int ofGetEndSignal();

// The handler passes each end signal on to this process as well (0: to none); a signal
// that already came goes to it at once, so one that came while it was being started is
// not lost.
void ofPassEndSignalsTo(pid_t process);
