#pragma once

#include <string>

#include "BenchOptions.h"

// The largest sizes a GL context holds.
struct GlLimits {
    int texture = 0, rectangleTexture = 0, renderbuffer = 0, viewportWidth = 0, viewportHeight = 0;
};

// Why a size does not fit the limits, or "" when it does.
std::string sizeRefusal(const BenchSize& size, const GlLimits& limits);
