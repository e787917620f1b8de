#pragma once

#include <string>
#include <vector>

// Writers for what waterRender records. Each gives false and a one-line reason when the
// file cannot be written.

// 8-bit RGBA, top row first, as an RGBA PNG.
bool writePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgba, std::string& reason);

// Float RGBA texels, texel row 0 (the top row on screen) first, as a colour PFM: r, g and b
// of each texel, little-endian. PFM stores the bottom row first, so the rows are written in
// reverse and readers show the map upright.
bool writePfm(const std::string& path, int width, int height, const std::vector<float>& rgba,
              std::string& reason);

// A PFM read back: r, g, b per pixel, top row first.
struct PfmImage {
    int width = 0, height = 0;
    std::vector<float> rgb;
};
bool readPfm(const std::string& path, PfmImage& image, std::string& reason);
