#include "ofTime.h"

#include <chrono>

namespace {

constexpr float startFrameRate = 60.f;
// Shorter steps than this say nothing about the rate and would only blow it up.
constexpr double shortestMeasuredStep = 0.00001;

double systemSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct TimeState {
    ofClock clock = systemSeconds;
    double startTime = systemSeconds();
    double previousStepTime = startTime;
    float frameRate = startFrameRate;
    int frameNum = 0;
};

TimeState& state() {
    static TimeState s;
    return s;
}

}  // namespace

float ofGetElapsedTimef() {
    TimeState& s = state();
    return static_cast<float>(s.clock() - s.startTime);
}

void ofResetElapsedTimeCounter() {
    TimeState& s = state();
    s.startTime = s.clock();
    s.previousStepTime = s.startTime;
}

float ofGetFrameRate() {
    return state().frameRate;
}

int ofGetFrameNum() {
    return state().frameNum;
}

void ofSetClock(ofClock clock) {
    state().clock = clock ? std::move(clock) : ofClock(systemSeconds);
}

void ofUpdateFrameRate() {
    TimeState& s = state();
    const double now = s.clock();
    const double elapsed = now - s.previousStepTime;
    s.previousStepTime = now;
    if (elapsed > shortestMeasuredStep) {
        s.frameRate = 0.9f * s.frameRate + 0.1f * static_cast<float>(1.0 / elapsed);
    }
}

void ofIncrementFrameNum() {
    ++state().frameNum;
}

void ofResetFrameCounters() {
    TimeState& s = state();
    s.frameRate = startFrameRate;
    s.frameNum = 0;
    ofResetElapsedTimeCounter();
}
