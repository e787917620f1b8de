#include "FeedbackEffect.h"

#include <limits>
#include <utility>

void FeedbackEffect::allocate(int newWidth, int newHeight) {
    KelvraObject::allocate(newWidth, newHeight);
    frame_ = 0;
}

void FeedbackEffect::update() {
    for (int pass = 0; pass < passCount; ++pass) {
        ofFbo& target = *bufferPair.destination;
        target.begin();
        ofClear(0, 0);
        program.begin();
        setPassUniforms(time_);
        setOwnUniforms();
        renderFrame(-1, -1);
        program.end();
        target.end();
        setOutput(target);
        // The pair's own swap follows its counter, whose first step after allocate keeps
        // the roles; exchanging them directly makes every pass's output the next source.
        std::swap(bufferPair.source, bufferPair.destination);
    }
    parameters_.endFrame();
    // Stops at the largest count rather than overflowing, after years of frames.
    if (frame_ < std::numeric_limits<int>::max()) ++frame_;
}

void FeedbackEffect::setOwnUniforms() const {
    program.setUniform1f("frame", static_cast<float>(frame_));
    parameters_.setUniforms(program);
}
