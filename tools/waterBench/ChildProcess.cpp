#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ofEndSignals.h"

extern char** environ;

namespace {

constexpr int kChildGraceMilliseconds = 2000;

// The variable's name: what comes before '='.
std::string nameOf(const std::string& variable) {
    return variable.substr(0, variable.find('='));
}

std::vector<std::string> childEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        bool replaced = false;
        for (const std::string& change : changes) replaced |= nameOf(change) == nameOf(variable);
        if (!replaced) variables.push_back(variable);
    }
    variables.insert(variables.end(), changes.begin(), changes.end());
    return variables;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// In the forked child: die with the parent, even if it died before this line ran.
[[noreturn]] void becomeChild(pid_t parent, int outputEnd, char** argv, char** envp) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    dup2(outputEnd, STDOUT_FILENO);
    execve("/proc/self/exe", argv, envp);
    _exit(127);
}

// Reads until the child closes its end. Once an end signal came, the child has
// kChildGraceMilliseconds to go before it is killed.
std::string readUntilEnd(int outputEnd, pid_t child) {
    std::string output;
    int graceLeft = kChildGraceMilliseconds;
    for (;;) {
        pollfd readable{outputEnd, POLLIN, 0};
        const int waitFor = ofGetEndSignal() ? 100 : -1;
        const int ready = poll(&readable, 1, waitFor);
        if (ready == 0 && (graceLeft -= 100) <= 0) {
            kill(child, SIGKILL);
            graceLeft = kChildGraceMilliseconds;
        }
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(outputEnd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return output;
        output.append(buffer, static_cast<size_t>(got));
    }
}

std::string describeEnding(int status) {
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) return "";
        return "the measuring process exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "the measuring process was killed by signal " + std::to_string(WTERMSIG(status)) +
               " (" + strsignal(WTERMSIG(status)) + ")";
    }
    return "the measuring process ended in an unknown way";
}

}  // namespace

ChildOutcome runThisProgram(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment) {
    std::vector<std::string> argumentTexts = {"waterBench"};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = childEnvironment(environment);
    std::vector<char*> argv = pointersTo(argumentTexts), envp = pointersTo(environmentTexts);
    ChildOutcome outcome;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        outcome.ending = std::string("no pipe to a measuring process: ") + std::strerror(errno);
        return outcome;
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) becomeChild(parent, pipeEnds[1], argv.data(), envp.data());
    close(pipeEnds[1]);
    if (child < 0) {
        outcome.ending = std::string("cannot start a measuring process: ") + std::strerror(errno);
        close(pipeEnds[0]);
        return outcome;
    }
    ofPassEndSignalsTo(child);
    outcome.output = readUntilEnd(pipeEnds[0], child);
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    ofPassEndSignalsTo(0);
    outcome.ending = describeEnding(status);
    outcome.peakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    return outcome;
}
