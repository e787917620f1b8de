/*
 * Supplies elapsed time, the frame count, the frame-rate estimate and pacing, all on one clock:
 * the installed one or, when that is empty, the system's monotonic clock. For each frame the loop
 * first waits for its start, then folds the step into the estimate, and counts the frame once it
 * is displayed.
 */
#include "ofTime.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "../detail/ofKitState.h"
#include "../detail/ofTimeHooks.h"

namespace {

// Shorter steps than this say nothing about the rate and would only blow it up.
constexpr double kShortestMeasuredStep = 0.00001;

kitDetail::ClockState& state() {
    return *kitDetail::kit().time;
}

double now() {
    const kitDetail::Clock& clock = state().clock;
    return clock ? clock() : kitDetail::systemSeconds();
}

}  // namespace

double kitDetail::systemSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

float ofGetElapsedTimef() {
    return static_cast<float>(now() - state().startTime);
}

long long ofGetElapsedTimeMicros() {
    // Subtracts and scales in double, then rounds to the nearest whole number: 1.5 seconds gives
    // 1500000.
    return std::llround((now() - state().startTime) * 1e6);
}

void ofResetElapsedTimeCounter() {
    kitDetail::ClockState& s = state();
    s.startTime = now();
    // Moved along with the start time, so that time spent before the reset does not enter the next
    // rate estimate.
    s.previousStepTime = s.startTime;
}

float ofGetFrameRate() {
    return state().frameRate;
}

int ofGetFrameNum() {
    return state().frameNum;
}

void kitDetail::setClock(kitDetail::Clock clock) {
    state().clock = std::move(clock);
}

void kitDetail::setSleeper(kitDetail::Sleeper sleeper) {
    state().sleeper = std::move(sleeper);
}

void ofSetFrameRate(int framesPerSecond) {
    state().pacer.setFrameRate(framesPerSecond);
}

void kitDetail::waitForFrameStart() {
    kitDetail::ClockState& s = state();
    const double wait = s.pacer.waitBeforeFrame(now());
    if (wait <= 0) return;
    if (s.sleeper) {
        s.sleeper(wait);
    } else {
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

void kitDetail::updateFrameRate() {
    kitDetail::ClockState& s = state();
    const double time = now();
    const double elapsed = time - s.previousStepTime;
    // Updated even when the step is too short to count, so the next step is measured from here.
    s.previousStepTime = time;
    if (elapsed > kShortestMeasuredStep) {
        // Each step contributes a tenth: from 60, a step of 0.02 s (50 per second) gives 54 + 5 =
        // 59.
        s.frameRate = 0.9f * s.frameRate + 0.1f * static_cast<float>(1.0 / elapsed);
    }
}

void kitDetail::incrementFrameNum() {
    ++state().frameNum;
}

void kitDetail::resetFrameCounters() {
    kitDetail::ClockState& s = state();
    s.frameRate = kitDetail::kStartFrameRate;
    s.frameNum = 0;
    // A new pacer also forgets the frame rate that was set, while the installed clock and sleeper
    // stay.
    s.pacer = kitDetail::FramePacer{};
    ofResetElapsedTimeCounter();
}
