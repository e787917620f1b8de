/*
 * Runs programs as child processes and keeps what they write, so a test can judge behaviour that
 * ends a process. The constructor forks, sends both output streams to temporary files and execs;
 * running() and waitForEnd() poll for the end and store the wait status, and the destructor kills
 * a child still running and deletes the files. startChildRole() execs this same test binary with a
 * role name in its environment, where the matching ChildRole runs its body and exits.
 */
#include "ChildProgram.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const char* const kRoleVariable = "KELVRA_TEST_CHILD_ROLE";
// A role that hangs must not hang the suite; every role ends within seconds when it works.
constexpr double kRoleSeconds = 120;

// The process id keeps test programs running side by side apart, the counter the children of one
// program.
std::string uniqueTempFile(const std::string& label) {
    static int made = 0;
    return testing::TempDir() + "child-" + label + "-" + std::to_string(getpid()) + "-" +
           std::to_string(++made);
}

void applyEnvironment(const std::vector<std::string>& environment) {
    for (const std::string& setting : environment) {
        const size_t equals = setting.find('=');
        if (equals == std::string::npos) {
            unsetenv(setting.c_str());
        } else {
            // Only the first '=' splits, so "A=b=c" sets A to "b=c".
            setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1);
        }
    }
}

void redirect(int descriptor, const std::string& file) {
    const int opened = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(opened, descriptor);
    close(opened);
}

std::string fileContents(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string executablePath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

}  // namespace

Clock::time_point deadlineIn(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

ChildProgram::ChildProgram(const std::string& path, const std::vector<std::string>& environment)
    : ChildProgram(path, environment, {}) {}

ChildProgram::ChildProgram(const std::string& path, const std::vector<std::string>& environment,
                           const std::vector<std::string>& arguments)
    : outputFile_(uniqueTempFile("stdout")), errorFile_(uniqueTempFile("stderr")) {
    // Built before the fork: the child only execs.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    childPid_ = fork();
    if (childPid_ != 0) return;
    applyEnvironment(environment);
    redirect(STDOUT_FILENO, outputFile_);
    redirect(STDERR_FILENO, errorFile_);
    execv(path.c_str(), argv.data());
    // Reached only when execv fails: 127 is the shell's code for a command it cannot find, and
    // _exit skips the exit handlers and buffered output copied from the parent.
    _exit(127);
}

ChildProgram::~ChildProgram() {
    // A child seen to end has been reaped and its id may belong to another process by now, so it
    // must not be signalled.
    if (!ended_ && childPid_ > 0) {
        kill(childPid_, SIGKILL);
        waitpid(childPid_, nullptr, 0);
    }
    std::remove(outputFile_.c_str());
    std::remove(errorFile_.c_str());
}

bool ChildProgram::running() {
    // A successful waitpid reaps the child and can happen only once; ended_ stops later calls from
    // asking again, and status_ keeps the answer.
    if (!ended_ && waitpid(childPid_, &status_, WNOHANG) == childPid_) ended_ = true;
    return !ended_;
}

bool ChildProgram::waitForEnd(double seconds) {
    const auto deadline = deadlineIn(seconds);
    while (running() && Clock::now() < deadline) pause(0.02);
    return ended_;
}

std::string ChildProgram::standardOutput() const {
    return fileContents(outputFile_);
}

std::string ChildProgram::standardError() const {
    return fileContents(errorFile_);
}

ChildRole::ChildRole(const char* name, int (*body)()) {
    const char* wanted = std::getenv(kRoleVariable);
    if (wanted && std::strcmp(wanted, name) == 0) std::exit(body());
}

std::unique_ptr<ChildProgram> startChildRole(const std::string& role,
                                             const std::vector<std::string>& environment) {
    std::vector<std::string> settings{std::string(kRoleVariable) + "=" + role};
    // Settings are applied in order, so a caller's entry for the same name would win over the
    // role.
    settings.insert(settings.end(), environment.begin(), environment.end());
    return std::make_unique<ChildProgram>(executablePath(), settings);
}

ChildResult runChildRole(const std::string& role, const std::vector<std::string>& environment) {
    const std::unique_ptr<ChildProgram> started = startChildRole(role, environment);
    ChildProgram& child = *started;
    ChildResult result;
    // On a timeout the result keeps its defaults, not exited and status -1 with empty texts, and
    // the child is killed when `started` goes.
    if (!child.waitForEnd(kRoleSeconds)) return result;
    result.exitedNormally = WIFEXITED(child.waitStatus());
    if (result.exitedNormally) result.exitStatus = WEXITSTATUS(child.waitStatus());
    result.output = child.standardOutput();
    result.errors = child.standardError();
    return result;
}
