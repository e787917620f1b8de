#pragma once

#include <memory>
#include <string>

#include "ofVideoTexture.h"

// What a video does at its end.
enum ofLoopType {
    OF_LOOP_NONE = 0x01,    // stays on its last frame
    OF_LOOP_NORMAL = 0x03,  // starts over (the default)
};

// A video file, an animated GIF or an image sequence (frame-%04d.png) played as a
// texture (a camera's name, /dev/videoN, plays it live; ofVideoGrabber offers more). Decoding runs
// on a thread of its own into a queue of a few frames made at load; update(), on the GL thread,
// uploads the frame due. Which frame is due follows the kit's clock alone: frames are decoded in
// order and update() waits for the one it needs rather than skipping or repeating any by how fast
// decoding runs, so on a fixed clock the same run shows the same frames every time.
class ofVideoPlayer : public ofVideoTexture {
public:
    ofVideoPlayer();
    ~ofVideoPlayer();
    ofVideoPlayer(const ofVideoPlayer&) = delete;
    ofVideoPlayer& operator=(const ofVideoPlayer&) = delete;

    // Opens the video (a relative name in the data folder), decodes its first frame and
    // makes its texture; needs the GL context. False, with the reason logged as one line
    // and kept in getError(), when it cannot be played.
    bool load(const std::string& name);
    bool isLoaded() const;
    const std::string& getError() const { return error_; }
    void close();

    // Time runs from play() on, at the speed set, while not paused.
    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    void setPaused(bool paused) { paused_ = paused; }
    bool isPaused() const { return paused_; }
    // Seconds of video per second of the kit's clock; below 0 counts as 0.
    void setSpeed(float speed) { speed_ = speed < 0.f ? 0.f : speed; }
    float getSpeed() const { return speed_; }
    void setLoopState(ofLoopType state);
    ofLoopType getLoopState() const { return loopState_; }

    // Takes the frames due by now, uploading the last of them. A video that breaks part
    // way keeps its last good frame and logs the reason once.
    void update();
    // The shown frame's place in the video, 0 to 1, and the video's length in seconds
    // (0 while unknown: the length of one pass, known once it has been read).
    float getPosition() const;
    float getDuration() const;
    // Goes to that place (0 to 1) of the video: the next update() shows the frame there.
    void setPosition(float position);

private:
    std::string name_;
    std::string error_;
    ofLoopType loopState_ = OF_LOOP_NORMAL;
    float speed_ = 1.f;
    bool playing_ = false;
    bool paused_ = false;
    bool hasFrame_ = false;
    bool stalled_ = false;
    // Video seconds reached by the clock, the shown frame's time, and the clock at the
    // last update.
    double playhead_ = 0;
    double shownSeconds_ = 0;
    double lastClock_ = 0;
    double duration_ = 0;
};
