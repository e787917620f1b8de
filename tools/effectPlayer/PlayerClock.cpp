#include "PlayerClock.h"

#include "app/ofTime.h"

float PlayerClock::kitNow() const {
    return ofGetElapsedTimef();
}

float PlayerClock::now() const {
    return (paused ? pausedAt : kitNow()) - origin;
}

void PlayerClock::pause() {
    if (paused) return;
    pausedAt = kitNow();
    paused = true;
}

void PlayerClock::resume() {
    if (!paused) return;
    origin += kitNow() - pausedAt;
    paused = false;
}

void PlayerClock::restart() {
    origin = paused ? pausedAt : kitNow();
}
