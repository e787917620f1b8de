#include "ofNoise.h"

#include <cmath>
#include <cstdint>

namespace {

// A gradient in [-1, 1] for each lattice point, from an integer hash so that the
// same point always gets the same slope.
float latticeGradient(int64_t point) {
    auto h = static_cast<uint64_t>(point);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return static_cast<float>(h & 0xffff) / 32767.5f - 1.f;
}

float fade(float t) {
    return t * t * t * (t * (t * 6.f - 15.f) + 10.f);
}

}  // namespace

float ofNoise(float x) {
    // From 2^24 on every float is a whole number, where the noise is 0.5.
    if (!(std::fabs(x) < 16777216.f)) return 0.5f;
    float cell = std::floor(x);
    float t = x - cell;
    auto left = static_cast<int64_t>(cell);
    float fromLeft = latticeGradient(left) * t;
    float fromRight = latticeGradient(left + 1) * (t - 1.f);
    // With gradients in [-1, 1] the blend stays within [-0.5, 0.5].
    float value = fromLeft + fade(t) * (fromRight - fromLeft);
    return value + 0.5f;
}
