#include "JackServer.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "ChildProgram.h"

namespace {

// How long a test waits for the server: jackd's start on a loaded machine, and the time
// the JACK tests beside it keep theirs.
constexpr double kStartSeconds = 120;
// How long jackd may take to end on a loaded machine before it is killed.
constexpr double kEndSeconds = 10;
// Test builds from before the lock took kelvra-test-N without asking; this name is never
// theirs.
const char* const kServerName = "kelvra-jack-test";
// Long enough for a loaded machine to connect two ports, short enough to fail a test.
constexpr double kConnectSeconds = 10;

void quiet(const char*) {}

// One server at a time for all test processes of this user, under one lock held for as long
// as the server runs. JACK servers side by side are not independent: every server of a user
// shares one metadata database, which the first to end removes under the others' clients;
// and two test processes starting servers of one name gave the second the first's server,
// which it lost, with its ports, when the first test ended it (libjack then crashed in the
// next call a client made). The system releases the lock of a process that dies.
int takeLock(std::chrono::steady_clock::time_point deadline) {
    const std::string path =
        std::string("/tmp/") + kServerName + "-" + std::to_string(getuid()) + ".lock";
    const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return -1;
    while (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            close(lock);
            return -1;
        }
        pause(0.05);
    }
    return lock;
}

}  // namespace

JackServer::JackServer() : name_(kServerName) {
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    const auto deadline = deadlineIn(kStartSeconds);
    lock_ = takeLock(deadline);
    if (lock_ < 0) return;
    // A server that answers before ours starts was left by a test process that died; under
    // the lock it is this test's alone.
    running_ = answers();
    if (!running_) start(deadline);
    if (running_) {
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    } else {
        stop();
    }
}

JackServer::~JackServer() {
    stop();
}

void JackServer::start(std::chrono::steady_clock::time_point deadline) {
    server_ = std::make_unique<ChildProgram>(
        "/usr/bin/jackd", std::vector<std::string>{"JACK_NO_AUDIO_RESERVATION=1"},
        std::vector<std::string>{"--no-realtime", "-n", name_, "-d", "dummy", "-r", "48000", "-p",
                                 "256"});
    while (server_->running() && std::chrono::steady_clock::now() < deadline && !running_) {
        running_ = answers();
        if (!running_) pause(0.05);
    }
}

// Ended by SIGTERM, so that the server takes its entry out of JACK's registry, and gone
// before the lock is, so that the next test's server is never this one.
void JackServer::stop() {
    if (server_ != nullptr && server_->running()) {
        kill(server_->pid(), SIGTERM);
        server_->waitForEnd(kEndSeconds);
    }
    server_.reset();
    running_ = false;
    if (lock_ >= 0) close(lock_);
    lock_ = -1;
}

bool JackServer::answers() const {
    jack_status_t status;
    jack_client_t* client = jack_client_open(
        "kelvra-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
        name_.c_str());
    if (client == nullptr) return false;
    jack_client_close(client);
    return true;
}

bool JackServer::untilHeard(const std::function<void()>& sendProbe,
                            const std::function<bool()>& heard) {
    const auto deadline = deadlineIn(kConnectSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        sendProbe();
        pause(0.05);
        if (heard()) return true;
    }
    return false;
}
