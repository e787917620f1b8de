/*
 * Turns the running program's own path into a sibling's: from apps/a/bin/a, asking for b gives
 * apps/a/bin/../../b/bin/b.
 */
#include "BuiltPrograms.h"

#include <unistd.h>

#include <climits>

std::string builtProgram(const std::string& name) {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    const std::string self(path, length > 0 ? static_cast<size_t>(length) : 0);
    return self.substr(0, self.find_last_of('/') + 1) + "../../" + name + "/bin/" + name;
}
