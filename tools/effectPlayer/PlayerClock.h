#pragma once

// The effect's "time": the kit's elapsed time, less every stretch spent paused, counted
// from the last restart.
class PlayerClock {
public:
    float now() const;
    bool isPaused() const { return paused_; }
    void pause();
    void resume();
    // Back to 0, keeping whether it is paused.
    void restart();

private:
    float kitNow() const;

    float origin_ = 0;  // the kit's time at which this clock read 0
    float pausedAt_ = 0;
    bool paused_ = false;
};
