/*
 * Starts this same executable again through a shell, with KIT_TEST_CHILD naming a role; in the
 * copy, the matching ChildRole's constructor runs the body and exits.
 */
#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string executablePath() {
    char buffer[PATH_MAX];
    // readlink writes no terminating null, so the returned length bounds the string; failure gives
    // an empty path.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

}  // namespace

ChildRole::ChildRole(const char* name, int (*body)()) {
    const char* wanted = std::getenv("KIT_TEST_CHILD");
    // With static roles this runs before main, when other files' statics may not be constructed
    // yet.
    if (wanted && std::strcmp(wanted, name) == 0) std::exit(body());
}

ChildResult runChildRole(const std::string& role, const std::string& environment) {
    const std::string command =
        "KIT_TEST_CHILD=" + role + " " + environment + " '" + executablePath() + "'";
    ChildResult result;
    FILE* child = popen(command.c_str(), "r");
    if (!child) return result;
    std::array<char, 512> chunk;
    size_t count = 0;
    // Drain the pipe to its end before pclose, or a child still writing could be cut off by
    // SIGPIPE.
    while ((count = fread(chunk.data(), 1, chunk.size(), child)) > 0) {
        result.output.append(chunk.data(), count);
    }
    const int status = pclose(child);
    result.exitedNormally = status != -1 && WIFEXITED(status);
    // Without a normal exit, exitStatus stays -1.
    if (result.exitedNormally) result.exitStatus = WEXITSTATUS(status);
    return result;
}
