#pragma once

#include <functional>

#include "ofFramePacer.h"

namespace kitDetail {

// The loop's side of the kit's time (a private header: applications use ofTime.h).

// Every time the kit reads comes from this clock, in seconds from any fixed origin. An
// empty clock restores the system's monotonic clock. The headless window installs a
// clock that advances by a fixed step per frame, so runs repeat exactly.
using Clock = std::function<double()>;
void setClock(Clock clock);
// How the loop waits when it holds a frame rate: seconds on that clock. An empty sleeper
// restores sleeping the thread; a clock that is not the system's brings its own (the
// headless window's fixed step waits for nothing).
using Sleeper = std::function<void(double seconds)>;
void setSleeper(Sleeper sleeper);

// Waits, before a frame's update(), as long as the frame rate set with ofSetFrameRate
// asks; nothing at the default rate 0.
void waitForFrameStart();

// The system's monotonic clock in seconds.
double systemSeconds();
constexpr float kStartFrameRate = 60.f;

// Folds the time since the previous call (or the reset) into the frame-rate estimate.
void updateFrameRate();
void incrementFrameNum();
// Back to frame 0, an estimate of 60, elapsed time 0 and no frame rate held.
void resetFrameCounters();

// The clock's part of the kit state.
struct ClockState {
    // Empty: the system's monotonic clock, and a sleep of the calling thread.
    Clock clock;
    Sleeper sleeper;
    FramePacer pacer;
    double startTime = systemSeconds();
    double previousStepTime = startTime;
    float frameRate = kStartFrameRate;
    int frameNum = 0;
};

}  // namespace kitDetail
