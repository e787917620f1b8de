#pragma once

#include <vector>

// A rectangle of a picture in picture pixels; its edges may fall between pixels.
struct ofSourceRegion {
    double x = 0, y = 0, width = 0, height = 0;
};

// The region of an 8-bit RGBA picture (top row first) scaled to width x height, by a
// separable triangle filter whose radius is one output pixel measured in source pixels,
// and never less than one source pixel. Shrinking, every source pixel under an output
// pixel counts (no aliasing); enlarging, it is bilinear interpolation; at the same size
// it is an exact copy. Colours are weighted by their alpha, so transparent pixels give no
// colour to their neighbours. Reads beyond the picture take its edge pixels.
std::vector<unsigned char> ofResampleRgba(const unsigned char* rgba, int pictureWidth,
                                          int pictureHeight, const ofSourceRegion& region,
                                          int width, int height);
