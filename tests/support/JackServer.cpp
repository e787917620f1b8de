#include "JackServer.h"

#include <jack/jack.h>
#include <signal.h>

#include <cstdlib>

#include "ChildProgram.h"

namespace {

// How long jackd may take to start, and to end, on a loaded machine.
constexpr double kStartSeconds = 20;
constexpr double kEndSeconds = 5;
// JACK keeps at most eight servers in its registry, and a server that was killed keeps its
// entry until a server of the same name starts: a few names reused, rather than one per
// test process, never fill it.
constexpr int kServerNames = 4;
// Long enough for a loaded machine to connect two ports, short enough to fail a test.
constexpr double kConnectSeconds = 10;

void quiet(const char*) {}

bool answers() {
    jack_status_t status;
    jack_client_t* client = jack_client_open("kelvra-probe", JackNoStartServer, &status);
    if (client == nullptr) return false;
    jack_client_close(client);
    return true;
}

}  // namespace

JackServer::JackServer() {
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    // A name that another test's server holds makes jackd end at once: the next is tried.
    for (int k = 0; k < kServerNames && !running_; ++k) {
        name_ = "kelvra-test-" + std::to_string(k);
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        server_ = std::make_unique<ChildProgram>(
            "/usr/bin/jackd", std::vector<std::string>{"JACK_NO_AUDIO_RESERVATION=1"},
            std::vector<std::string>{"--no-realtime", "-n", name_, "-d", "dummy", "-r", "48000",
                                     "-p", "256"});
        const auto deadline = deadlineIn(kStartSeconds);
        while (server_->running() && std::chrono::steady_clock::now() < deadline && !running_) {
            running_ = answers();
            if (!running_) pause(0.05);
        }
    }
}

// Ended by SIGTERM, so that the server takes its entry out of JACK's registry.
JackServer::~JackServer() {
    if (server_ == nullptr || !server_->running()) return;
    kill(server_->pid(), SIGTERM);
    server_->waitForEnd(kEndSeconds);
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
