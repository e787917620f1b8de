/*
 * Reads time as the kit's clock less an origin; resuming after a 3 s pause moves the origin 3 s
 * on, so time continues unbroken.
 */
#include "PlayerClock.h"

#include "ofTime.h"

float PlayerClock::kitNow() const {
    return ofGetElapsedTimef();
}

float PlayerClock::now() const {
    return (paused_ ? pausedAt_ : kitNow()) - origin_;
}

void PlayerClock::pause() {
    if (paused_) return;
    pausedAt_ = kitNow();
    paused_ = true;
}

void PlayerClock::resume() {
    if (!paused_) return;
    origin_ += kitNow() - pausedAt_;
    paused_ = false;
}

void PlayerClock::restart() {
    origin_ = paused_ ? pausedAt_ : kitNow();
}
