#pragma once

#include <string>
#include <vector>

// Sound files made at test time, written byte by byte here rather than by the kit's own
// writer, so that reading them tests the kit against the format itself.
namespace soundFiles {

// Interleaved samples of a sine of `frequency` Hz and `amplitude`, `frames` frames long,
// the same in every channel, at `rate`.
std::vector<float> sine(double frequency, double amplitude, int frames, int channels, int rate);

// The samples as a 16-bit PCM WAV file would hold them: each rounded to the nearest of the
// 65536 levels (as s/32768) and clipped.
std::vector<float> quantized(const std::vector<float>& samples);

// Writes the interleaved samples as a 16-bit PCM WAV file; gives them as written
// (quantized). False when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<float>& samples, int channels, int rate);

// Reads a 16-bit PCM WAV file's samples (as s/32768), its channels and rate, from the
// chunks themselves; false for anything else.
bool readWav(const std::string& path, std::vector<float>& samples, int& channels, int& rate);

}  // namespace soundFiles
