#pragma once

#include <functional>

// Seconds since the run loop started (or since the last reset).
float ofGetElapsedTimef();
void ofResetElapsedTimeCounter();

// The loop's frame-rate estimate in frames per second; it starts at 60.
float ofGetFrameRate();
// How many frames have been displayed.
int ofGetFrameNum();

// Every time the kit reads comes from this clock, in seconds from any fixed origin. An
// empty clock restores the system's monotonic clock. The headless window installs a
// clock that advances by a fixed step per frame, so runs repeat exactly.
using ofClock = std::function<double()>;
void ofSetClock(ofClock clock);

// The loop's side of the frame counters.
// Folds the time since the previous call (or the reset) into the frame-rate estimate.
void ofUpdateFrameRate();
void ofIncrementFrameNum();
// Back to frame 0, an estimate of 60 and elapsed time 0.
void ofResetFrameCounters();
