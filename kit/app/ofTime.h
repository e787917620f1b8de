#pragma once

// Seconds since the run loop started (or since the last reset).
float ofGetElapsedTimef();
void ofResetElapsedTimeCounter();

// The loop's frame-rate estimate in frames per second; it starts at 60.
float ofGetFrameRate();
// How many frames have been displayed.
int ofGetFrameNum();
