#pragma once

#include <string>
#include <vector>

#include "BenchOptions.h"

// Milliseconds of each timed frame of one path at one size, after a few untimed frames
// that let llvmpipe build its code and the caches settle. Empty when the path could not
// run (the reason is on standard error).
std::vector<double> measurePath(const std::string& path, const BenchSize& size, int frames);

// Bytes the three passes of one update read and write per pixel (16 bytes a texel): the
// simulation reads two fields and writes one, the copy reads one and writes one, the render
// reads the picture and the new field and writes one.
constexpr double kPassBytesPerPixel = 16.0 * (3 + 2 + 3);
