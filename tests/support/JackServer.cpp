#include "JackServer.h"

#include <jack/jack.h>
#include <unistd.h>

#include <cstdlib>

#include "ChildProgram.h"

namespace {

// How long jackd may take to start on a loaded machine.
constexpr double kStartSeconds = 20;

void quiet(const char*) {}

bool answers() {
    jack_status_t status;
    jack_client_t* client = jack_client_open("kelvra-probe", JackNoStartServer, &status);
    if (client == nullptr) return false;
    jack_client_close(client);
    return true;
}

}  // namespace

JackServer::JackServer() : name_("kelvra-test-" + std::to_string(getpid())) {
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    server_ = std::make_unique<ChildProgram>(
        "/usr/bin/jackd", std::vector<std::string>{"JACK_NO_AUDIO_RESERVATION=1"},
        std::vector<std::string>{"--no-realtime", "-n", name_, "-d", "dummy", "-r", "48000", "-p",
                                 "256"});
    const auto deadline = deadlineIn(kStartSeconds);
    while (server_->running() && std::chrono::steady_clock::now() < deadline) {
        if (answers()) {
            running_ = true;
            return;
        }
        pause(0.05);
    }
}

JackServer::~JackServer() = default;
