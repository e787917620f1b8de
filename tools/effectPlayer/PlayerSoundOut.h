#pragma once

#include <string>

#include "KelvraProgramSource.h"

// Renders the program's sound pass (Shadertoy's mainSound) for the first `seconds` on the
// GPU and writes it to `path` as a 16-bit stereo WAV file at 44100 Hz, which appears only
// once complete. "" when written, else why not in one line.
std::string writeSoundPass(const KelvraProgramSource& source, double seconds,
                           const std::string& path);
