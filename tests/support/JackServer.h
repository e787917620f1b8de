#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class ChildProgram;

// A JACK server of the test's own on the dummy backend (no sound card), the only one the
// tests run at a time (a test waits for the one before to end), made this process's default
// server: MIDI and audio ports that are real to RtMidi and libjack alike. Stopped when the
// object goes.
class JackServer {
public:
    JackServer();
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Whether the server started and answers a client.
    bool isRunning() const { return running_; }
    // Whether a server of this name answers a client now.
    bool answers() const;
    const std::string& name() const { return name_; }
    // "JACK_DEFAULT_SERVER=name", for a child program that should use this server.
    std::string environmentEntry() const { return "JACK_DEFAULT_SERVER=" + name_; }

    // JACK connects a newly opened port at one of its later cycles, later still on a loaded
    // machine, and what is sent before is lost: this sends a probe until the receiver has
    // heard one (true), for at most a few seconds.
    static bool untilHeard(const std::function<void()>& sendProbe,
                           const std::function<bool()>& heard);

private:
    void start(std::chrono::steady_clock::time_point deadline);
    void stop();

    std::string name_;
    int lock_ = -1;
    std::unique_ptr<ChildProgram> server_;
    bool running_ = false;
};
