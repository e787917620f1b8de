#pragma once

#include <sstream>
#include <string>

// Formats a value the way a default-configured output stream does: for floats at
// most six significant digits, no trailing zeros, exponent only when needed.
template <typename T>
std::string ofToString(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
