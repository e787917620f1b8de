#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>
#include <ostream>

#include "ofEndSignals.h"

namespace {

constexpr std::initializer_list<int> kEndSignals = {SIGINT, SIGTERM, SIGHUP};

// A process that waits to be ended, with every end signal's default action, so it dies of
// the first one that reaches it. The signals are blocked across the fork: one sent before
// the child has put the defaults back stays pending until it has.
pid_t startSleeper() {
    sigset_t ends, previous;
    sigemptyset(&ends);
    for (const int signal : kEndSignals) sigaddset(&ends, signal);
    sigprocmask(SIG_BLOCK, &ends, &previous);
    const pid_t child = fork();
    if (child == 0) {
        for (const int signal : kEndSignals) std::signal(signal, SIG_DFL);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        for (int naps = 0; naps < 300; ++naps) usleep(100000);
        _exit(0);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return child;
}

// The signal that ended the child, or 0 if it exited.
int killedBy(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace

// A bench passes its end on to the child measuring for it.
TEST(ofEndSignalsTest, EachEndSignalIsRecordedAndPassedOnToTheRecipient) {
    for (const int signal : kEndSignals) {
        const ofScopedEndSignals endSignals(ofEndSignalRepeat::isPassedOn);
        EXPECT_EQ(ofGetEndSignal(), 0);
        const pid_t child = startSleeper();
        ASSERT_GT(child, 0);
        ofPassEndSignalsTo(child);
        raise(signal);
        ofPassEndSignalsTo(0);
        EXPECT_EQ(ofGetEndSignal(), signal);
        EXPECT_EQ(killedBy(child), signal);
    }
}

// The end came while the child was being started, before it was the recipient.
TEST(ofEndSignalsTest, ASignalThatCameBeforeTheRecipientReachesItAtOnce) {
    const ofScopedEndSignals endSignals(ofEndSignalRepeat::isPassedOn);
    raise(SIGTERM);
    const pid_t child = startSleeper();
    ASSERT_GT(child, 0);
    ofPassEndSignalsTo(child);
    ofPassEndSignalsTo(0);
    EXPECT_EQ(killedBy(child), SIGTERM);
}

struct RepeatCase {
    const char* label;
    ofEndSignalRepeat repeat;
    int secondSignalKillsWith;  // 0: the process lives on
};

std::ostream& operator<<(std::ostream& out, const RepeatCase& c) {
    return out << c.label;
}

class EndSignalRepeat : public testing::TestWithParam<RepeatCase> {};

// In a process of its own, since the second signal may end it: the first signal is only
// recorded, the second one is what the repeat says.
TEST_P(EndSignalRepeat, TheSecondSignalDoesWhatTheRepeatSays) {
    const pid_t child = fork();
    if (child == 0) {
        const ofScopedEndSignals endSignals(GetParam().repeat);
        raise(SIGTERM);
        if (ofGetEndSignal() != SIGTERM) _exit(1);
        raise(SIGTERM);
        _exit(ofGetEndSignal() == SIGTERM ? 0 : 2);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (GetParam().secondSignalKillsWith != 0) {
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), GetParam().secondSignalKillsWith);
    } else {
        ASSERT_TRUE(WIFEXITED(status)) << "killed by " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Repeats, EndSignalRepeat,
    testing::Values(RepeatCase{"Kills", ofEndSignalRepeat::kills, SIGTERM},
                    RepeatCase{"IsPassedOn", ofEndSignalRepeat::isPassedOn, 0}),
    [](const testing::TestParamInfo<RepeatCase>& info) { return info.param.label; });

// The handlers that were there before come back when the scope ends.
TEST(ofEndSignalsTest, TheEarlierHandlersComeBack) {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    {
        const ofScopedEndSignals endSignals;
        struct sigaction during {};
        sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A signal that came in a scope is still seen in a scope opened inside it and after that
// one ends: a recording holds a scope from its first temporary file on, so a signal before
// the run's own scope ends the run through its exit path rather than being lost.
TEST(ofEndSignalsTest, AnInnerScopeKeepsTheSignalThatCameBeforeIt) {
    const ofScopedEndSignals outer;
    ASSERT_EQ(ofGetEndSignal(), 0);
    raise(SIGTERM);
    {
        const ofScopedEndSignals inner;
        EXPECT_EQ(ofGetEndSignal(), SIGTERM);
    }
    EXPECT_EQ(ofGetEndSignal(), SIGTERM);
}
