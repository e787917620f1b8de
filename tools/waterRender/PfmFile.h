#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The bounce map's file format. The writer gives false and a one-line reason when the
// stream could not take the bytes.

// Float RGBA texels, texel row 0 (the top row on screen) first, as a colour PFM: r, g and b
// of each texel, little-endian. PFM stores the bottom row first, so the rows are written in
// reverse and readers show the map upright.
bool writePfm(FILE* file, int width, int height, const std::vector<float>& rgba,
              std::string& reason);

// A PFM read back: r, g, b per pixel, top row first.
struct PfmImage {
    int width = 0, height = 0;
    std::vector<float> rgb;
};
bool readPfm(const std::string& path, PfmImage& image, std::string& reason);
