#pragma once

#include <string>

// Some behaviour ends the process (Escape, closing a window), so it is tested in a copy
// of this test program started with KIT_TEST_CHILD set to a role's name. The role runs
// before the test framework starts and its result is the process's exit status.
class ChildRole {
public:
    ChildRole(const char* name, int (*body)());
};

struct ChildResult {
    bool exitedNormally = false;
    int exitStatus = -1;
    std::string output;  // what the child wrote to standard output
};

// Runs the role in a child process; `environment` is prepended to the command line
// (e.g. "PIXELS=/tmp/x").
ChildResult runChildRole(const std::string& role, const std::string& environment = "");
