#include "ofEndSignals.h"

#include <cerrno>

namespace {

volatile sig_atomic_t pendingSignal = 0;
volatile pid_t recipient = 0;
// Scopes open now: a scope inside another keeps the signal that came before it.
int openScopes = 0;

void recordEndSignal(int signal) {
    const int interruptedErrno = errno;
    pendingSignal = signal;
    if (recipient > 0) kill(recipient, signal);
    errno = interruptedErrno;
}

void install(int signal, ofEndSignalRepeat repeat, struct sigaction& previous) {
    struct sigaction action {};
    action.sa_handler = recordEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = repeat == ofEndSignalRepeat::kills ? SA_RESETHAND | SA_RESTART : 0;
    sigaction(signal, &action, &previous);
}

}  // namespace

ofScopedEndSignals::ofScopedEndSignals(ofEndSignalRepeat repeat) {
    if (openScopes++ == 0) pendingSignal = 0;
    install(SIGINT, repeat, previousInterrupt_);
    install(SIGTERM, repeat, previousTerminate_);
    install(SIGHUP, repeat, previousHangUp_);
}

ofScopedEndSignals::~ofScopedEndSignals() {
    --openScopes;
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
    sigaction(SIGHUP, &previousHangUp_, nullptr);
}

int ofGetEndSignal() {
    return pendingSignal;
}

void ofPassEndSignalsTo(pid_t process) {
    recipient = process;
    if (process > 0 && pendingSignal) kill(process, pendingSignal);
}
