#pragma once

#include <gtest/gtest.h>

#include "HeadlessGL.h"
#include "ofFbo.h"

// Every texel of the framebuffer set to one value (a float framebuffer keeps it exactly).
void fillTexels(ofFbo& fbo, const Texel& value);

// Whether every texel of the framebuffer is within `tolerance` of `expected` in each
// channel; the first texel that is not is named in the failure message.
testing::AssertionResult everyTexelIs(const ofFbo& fbo, const Texel& expected,
                                      float tolerance = 0.f);

// A kit clock that stands still at the time the test sets, so that ofGetElapsedTimef()
// gives exactly that many seconds. The system clock comes back when it goes.
class StoppedClock {
public:
    StoppedClock();
    ~StoppedClock();
    StoppedClock(const StoppedClock&) = delete;
    StoppedClock& operator=(const StoppedClock&) = delete;

    void setElapsed(double seconds) { now_ = seconds; }

private:
    double now_ = 0;
};
