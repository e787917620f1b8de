/*
 * Works out the waits that keep frame starts one period apart.
 */
#include "ofFramePacer.h"

#include <algorithm>

void kitDetail::FramePacer::setFrameRate(double framesPerSecond) {
    period_ = framesPerSecond > 0 ? 1.0 / framesPerSecond : 0;
    booked_ = false;
}

double kitDetail::FramePacer::waitBeforeFrame(double now) {
    if (period_ <= 0) return 0;
    // With a period of 0.02, a first call at 1.0 books 1.02. A next call at 1.015 waits 0.005; one
    // at 1.05 waits 0 and books 1.07.
    const double start = booked_ ? std::max(now, nextStart_) : now;
    nextStart_ = start + period_;
    booked_ = true;
    return start - now;
}
