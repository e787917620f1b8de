#include "ofColor.h"

#include <cmath>

unsigned char ofColorChannelFromFloat(float value) {
    if (!std::isfinite(value)) return 0;
    // fmod on the truncated value is exact for every finite float, so this is the
    // integer part modulo 256 without the undefined overflow of an integer cast.
    double wrapped = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
    if (wrapped < 0) wrapped += 256.0;
    return static_cast<unsigned char>(wrapped);
}

ofColor::ofColor(float gray, float alpha)
    : r(ofColorChannelFromFloat(gray)), g(r), b(r), a(ofColorChannelFromFloat(alpha)) {}

ofColor::ofColor(float red, float green, float blue, float alpha)
    : r(ofColorChannelFromFloat(red)),
      g(ofColorChannelFromFloat(green)),
      b(ofColorChannelFromFloat(blue)),
      a(ofColorChannelFromFloat(alpha)) {}
