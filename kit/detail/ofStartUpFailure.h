#pragma once

#include <string>

namespace kitDetail {

// A window that cannot give the kit what it needs (a display, a GL context, a GL with the
// kit's features) ends the program before anything uses it: one fatal line in the log
// and exit status 1. A private header for the window backends.
[[noreturn]] void failStartUp(const std::string& reason);

}  // namespace kitDetail
