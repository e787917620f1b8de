#include "ofFramePacer.h"

#include <algorithm>

void ofFramePacer::setFrameRate(double framesPerSecond) {
    period = framesPerSecond > 0 ? 1.0 / framesPerSecond : 0;
    booked = false;
}

double ofFramePacer::waitBeforeFrame(double now) {
    if (period <= 0) return 0;
    const double start = booked ? std::max(now, nextStart) : now;
    nextStart = start + period;
    booked = true;
    return start - now;
}
