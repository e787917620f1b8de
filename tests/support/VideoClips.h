#pragma once

#include <string>
#include <vector>

// Small clips made at test time with the project's own writers, whose frames are known:
// frame k of a clip is four flat quadrants, each black, white or a primary or secondary
// colour (channels 0 or 255, which the GIF palette holds exactly), no two frames of the
// first eight alike, so that a lossy 4:2:0 codec keeps each frame recognisable.
namespace videoclips {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Frame k's RGBA pixels, top row first.
std::vector<unsigned char> frame(int k);

enum class Kind { pngSequence, gif, mp4, mkv, webm };

// Writes a clip of `frames` frames at `framesPerSecond` into the folder and gives its name
// there (for a sequence, the printf pattern). False with a reason when a writer fails.
bool write(Kind kind, const std::string& folder, int frames, int framesPerSecond, std::string& name,
           std::string& reason);

// The frame of `frames` whose pixels are nearest to these, and the largest channel
// difference to it, over the pixels two or more from the edges between quadrants (where
// 4:2:0 chroma blends them).
int nearestFrame(const std::vector<unsigned char>& rgba, int frames, int& difference);

}  // namespace videoclips
