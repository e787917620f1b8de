#include "JackServer.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "ChildProgram.h"

namespace {

// How long a test waits for a server of its own: jackd's start on a loaded machine, and
// the time the tests beside it keep every name.
constexpr double kStartSeconds = 60;
// How long jackd may take to end on a loaded machine before it is killed.
constexpr double kEndSeconds = 10;
// JACK keeps at most eight servers in its registry, and a server that was killed keeps its
// entry until a server of the same name starts: a few names reused, rather than one per
// test process, never fill it.
constexpr int kServerNames = 6;
// Long enough for a loaded machine to connect two ports, short enough to fail a test.
constexpr double kConnectSeconds = 10;

void quiet(const char*) {}

// The name's lock, held for as long as a server of that name is this object's: test
// processes side by side never take one name together (jackd would end at once for the
// second, which would then use the first's server and lose it, with every port, when the
// first test ends it). The system releases the lock of a process that dies.
int lockName(const std::string& name) {
    const std::string path = "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock";
    const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return -1;
    if (flock(lock, LOCK_EX | LOCK_NB) == 0) return lock;
    close(lock);
    return -1;
}

}  // namespace

JackServer::JackServer() {
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    const auto deadline = deadlineIn(kStartSeconds);
    while (!running_ && std::chrono::steady_clock::now() < deadline) {
        for (int k = 0; k < kServerNames && !running_; ++k) {
            name_ = "kelvra-test-" + std::to_string(k);
            lock_ = lockName(name_);
            if (lock_ < 0) continue;
            // One that answers before ours starts was left by a test process that died.
            if (!answers()) start(deadline);
            if (running_) break;
            stop();
        }
        if (!running_) pause(0.2);
    }
    if (running_) setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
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
// before the name's lock is, so that the next server of that name is never this one.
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
