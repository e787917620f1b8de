/*
 * Turns SIGINT, SIGTERM and SIGHUP into a number that the loop can poll, for the lifetime of a
 * scoped object that saves the previous handlers and puts them back.
 */
#include "ofEndSignals.h"

namespace {

volatile std::sig_atomic_t pendingSignal = 0;

void recordEndSignal(int signal) {
    pendingSignal = signal;
}

void install(int signal, struct sigaction& previous) {
    struct sigaction action {};
    action.sa_handler = recordEndSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND brings back the default action at the first delivery; SA_RESTART lets many
    // interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(signal, &action, &previous);
}

}  // namespace

kitDetail::ScopedEndSignals::ScopedEndSignals() {
    // Cleared before the handlers go in: a signal left from an earlier scope is forgotten, and one
    // arriving during installation is kept.
    pendingSignal = 0;
    install(SIGINT, previousInterrupt_);
    install(SIGTERM, previousTerminate_);
    install(SIGHUP, previousHangUp_);
}

kitDetail::ScopedEndSignals::~ScopedEndSignals() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
    sigaction(SIGHUP, &previousHangUp_, nullptr);
}

int kitDetail::pendingEndSignal() {
    return pendingSignal;
}
