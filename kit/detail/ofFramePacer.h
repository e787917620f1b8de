#pragma once

namespace kitDetail {

// When the next frame may start, for a loop that holds a frame rate: frames start one
// period apart on the kit's clock. A frame that starts late does not make the next ones
// hurry (each is booked a period after the one before really started).
class FramePacer {
public:
    // 0 (or less) paces nothing: frames follow one another at once.
    void setFrameRate(double framesPerSecond);
    double frameRate() const { return period_ > 0 ? 1.0 / period_ : 0; }

    // Seconds to wait at time `now` before the next frame starts (0 when it may start at
    // once), booking the frame after it.
    double waitBeforeFrame(double now);

private:
    double period_ = 0;
    double nextStart_ = 0;
    bool booked_ = false;
};

}  // namespace kitDetail
