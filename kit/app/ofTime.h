#pragma once

// Seconds since the run loop started (or since the last reset).
float ofGetElapsedTimef();
// The same time in whole microseconds, without the float's rounding in a long run.
long long ofGetElapsedTimeMicros();
void ofResetElapsedTimeCounter();

// The loop's frame-rate estimate in frames per second; it starts at 60.
float ofGetFrameRate();
// How many frames have been displayed.
int ofGetFrameNum();

// The loop holds this many frames per second, waiting before each frame's update() until
// a period after the previous frame started; 0, the default, runs frames as fast as the
// window system allows.
void ofSetFrameRate(int framesPerSecond);
