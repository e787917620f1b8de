#pragma once

#include <functional>

// The loop's side of the kit's time (a private header: applications use ofTime.h).

// Every time the kit reads comes from this clock, in seconds from any fixed origin. An
// empty clock restores the system's monotonic clock. The headless window installs a
// clock that advances by a fixed step per frame, so runs repeat exactly.
using ofClock = std::function<double()>;
void ofSetClock(ofClock clock);

// The system's monotonic clock in seconds.
double ofSystemSeconds();
constexpr float ofStartFrameRate = 60.f;

// Folds the time since the previous call (or the reset) into the frame-rate estimate.
void ofUpdateFrameRate();
void ofIncrementFrameNum();
// Back to frame 0, an estimate of 60 and elapsed time 0.
void ofResetFrameCounters();
