#pragma once

#include <string>

// The path of a program of this build, found beside the running test program (every
// executable lands in apps/<name>/bin/).
std::string builtProgram(const std::string& name);
