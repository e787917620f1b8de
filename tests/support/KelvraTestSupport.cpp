/*
 * Fills and checks whole framebuffers through the texel helpers, and swaps the kit's clock for one
 * a test controls. Both framebuffer helpers work on a copy in main memory, so a check sees what
 * the texture really holds.
 */
#include "KelvraTestSupport.h"

#include <cmath>
#include <vector>

#include "detail/ofTimeHooks.h"
#include "ofTime.h"

void fillTexels(ofFbo& fbo, const Texel& value) {
    const size_t count = static_cast<size_t>(fbo.getWidth() * fbo.getHeight());
    std::vector<float> texels;
    texels.reserve(count * 4);
    for (size_t i = 0; i < count; ++i)
        texels.insert(texels.end(), {value.r, value.g, value.b, value.a});
    writeTexels(fbo, texels);
}

testing::AssertionResult everyTexelIs(const ofFbo& fbo, const Texel& expected, float tolerance) {
    const int width = static_cast<int>(fbo.getWidth());
    const int height = static_cast<int>(fbo.getHeight());
    const std::vector<float> texels = readTexels(fbo);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Texel t = texelAt(texels, width, x, y);
            // A difference equal to the tolerance still passes, so the default of 0 accepts exact
            // matches.
            if (std::fabs(t.r - expected.r) > tolerance ||
                std::fabs(t.g - expected.g) > tolerance ||
                std::fabs(t.b - expected.b) > tolerance ||
                std::fabs(t.a - expected.a) > tolerance) {
                return testing::AssertionFailure()
                       << "texel (" << x << ", " << y << ") is (" << t.r << ", " << t.g << ", "
                       << t.b << ", " << t.a << "), expected (" << expected.r << ", " << expected.g
                       << ", " << expected.b << ", " << expected.a << ")";
            }
        }
    }
    return testing::AssertionSuccess();
}

StoppedClock::StoppedClock() {
    // The lambda reads now_ through this at each call, so the object must stay where it is while
    // installed.
    kitDetail::setClock([this] { return now_; });
    ofResetElapsedTimeCounter();
}

StoppedClock::~StoppedClock() {
    // The clock is removed before now_ goes away, and the counter then restarts on the restored
    // clock.
    kitDetail::setClock(nullptr);
    ofResetElapsedTimeCounter();
}
