#pragma once

#include <cstddef>
#include <string>

// The largest program text the player takes: far beyond any hand-written program, small
// enough that reading it on a save never stalls a frame.
constexpr std::size_t kLargestProgramBytes = 1 << 20;

// Reads a fragment program's text. Gives false and a one-line reason (naming the path)
// when the file is missing or unreadable, larger than kLargestProgramBytes, or not text:
// a NUL byte or a control character other than tab, line feed, vertical tab, form feed
// and carriage return marks binary data.
bool readProgramText(const std::string& path, std::string& text, std::string& reason);
