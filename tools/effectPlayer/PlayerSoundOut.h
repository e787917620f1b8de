#pragma once

#include <string>
#include <vector>

#include "KelvraProgramSource.h"

// Renders the program's sound pass (Shadertoy's mainSound) for the first `seconds` on the
// GPU as stereo frames at 44100 Hz (left, right, ...). "" when rendered, else why not in
// one line.
std::string renderSoundPass(const KelvraProgramSource& source, double seconds,
                            std::vector<float>& stereo);

// Renders it for the first `seconds` and writes it to `path` as a 16-bit stereo WAV file at
// 44100 Hz, which appears only once complete. "" when written, else why not in one line
// naming --audio-out.
std::string writeSoundPass(const KelvraProgramSource& source, double seconds,
                           const std::string& path);
