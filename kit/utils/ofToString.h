#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

// Formats a number the way a default-configured output stream does: for floats at most
// six significant digits, no trailing zeros, exponent only when needed ("%g"). Written
// without streams, whose locale machinery is most of a web module's code.
template <typename T>
std::string ofToString(const T& value) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, char>, "a number");
    if constexpr (std::is_floating_point_v<T>) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        return text;
    } else {
        return std::to_string(value);
    }
}
