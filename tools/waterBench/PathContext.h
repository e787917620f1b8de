#pragma once

#include <string>
#include <vector>

#include "BenchOptions.h"

// What a measuring child needs to know: the contract every measured path shares.
struct PathContext {
    BenchSize size;
    int frames = 0;
    unsigned threads = 1;           // for the CPU model and the floor; the GL has its own setting
    std::string scratch;            // a folder for the files a path needs
    ofxWaterResolution resolution;  // the ripples' field of kit-frame-half
};

// Each row's milliseconds per timed frame, in the order of the path's rows, or the reason
// the path could not be measured.
struct PathMeasurement {
    std::vector<std::vector<double>> rows;
    std::string failure;
    int glThreads = -1;  // llvmpipe's threads while the GL ran; -1 for a path without GL
};

inline PathMeasurement failedPath(const std::string& reason) {
    return {{}, reason, -1};
}

// A pointer going round in a circle, so the ripples keep coming wherever the size.
void pointerOnCircle(int frame, const BenchSize& size, int& x, int& y);

// Bytes the passes of one update read and write per pixel (16 bytes a texel): the
// simulation reads two fields and writes one, the render reads the picture and the new
// field and writes one. (The field rotates, so no pass copies it.)
constexpr double kPassBytesPerPixel = 16.0 * (3 + 3);
