#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// A program run as a child process, its standard output and standard error kept for the
// test. Killed, if it still runs, when the object goes.
class ChildProgram {
public:
    // Each environment entry is "NAME=value" to set, or a bare "NAME" to unset.
    ChildProgram(const std::string& path, const std::vector<std::string>& environment);
    // The same with command-line arguments after the program's name.
    ChildProgram(const std::string& path, const std::vector<std::string>& environment,
                 const std::vector<std::string>& arguments);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t pid() const { return childPid_; }
    bool running();
    // Waits for the end up to `seconds`; true when it ended.
    bool waitForEnd(double seconds);
    // The raw wait status, once ended.
    int waitStatus() const { return status_; }
    std::string standardOutput() const;
    std::string standardError() const;

private:
    pid_t childPid_ = -1;
    bool ended_ = false;
    int status_ = 0;
    std::string outputFile_;
    std::string errorFile_;
};

// Some behaviour ends the process (Escape, closing a window, settings read once), so it is
// tested in a copy of the running test program started with a role's name in its
// environment. The role runs before the test framework starts and its result is the
// process's exit status.
class ChildRole {
public:
    ChildRole(const char* name, int (*body)());
};

struct ChildResult {
    bool exitedNormally = false;
    int exitStatus = -1;
    std::string output;  // what the child wrote to standard output
    std::string errors;  // and to standard error
};

// Runs the role in a copy of this program, with `environment` as for ChildProgram.
ChildResult runChildRole(const std::string& role, const std::vector<std::string>& environment = {});
// Starts the role the same way and leaves it running, for a test that drives it.
std::unique_ptr<ChildProgram> startChildRole(const std::string& role,
                                             const std::vector<std::string>& environment);

// Sleeps for the given seconds.
void pause(double seconds);
// The steady-clock time `seconds` from now, for bounded waits.
std::chrono::steady_clock::time_point deadlineIn(double seconds);
