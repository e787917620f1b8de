#include "FeedbackEffect.h"

#include <limits>

#include "KelvraPassGraph.h"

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
        // Every pass's output is the next one's source, as in any persistent pass.
        KelvraPassGraph::advance(bufferPair);
    }
    parameters_.endFrame();
    // Stops at the largest count rather than overflowing, after years of frames.
    if (frame_ < std::numeric_limits<int>::max()) ++frame_;
}

void FeedbackEffect::setOwnUniforms() const {
    program.setUniform1f("frame", static_cast<float>(frame_));
    parameters_.setUniforms(program);
}
