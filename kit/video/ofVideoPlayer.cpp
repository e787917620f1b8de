#include "ofVideoPlayer.h"

#include <chrono>
#include <cmath>

#include "../app/ofTime.h"
#include "../utils/ofLog.h"
#include "ofVideoInput.h"
#include "ofVideoStream.h"

namespace {

// Frames decoded ahead of the one shown: enough to ride out an uneven decoder, few enough
// that a 1080p video holds 25 MB.
constexpr int kFramesAhead = 3;
// Frames this close to the playhead are due: far below any frame's length, above the
// millisecond some containers (Matroska, WebM) round their times to.
constexpr double kSameTime = 1e-3;
// How long an update waits for the frame it needs before it shows what it has; only a
// decoder stuck for good reaches it.
constexpr std::chrono::seconds kLongestWait{10};

}  // namespace

ofVideoPlayer::ofVideoPlayer() = default;

ofVideoPlayer::~ofVideoPlayer() = default;

bool ofVideoPlayer::load(const std::string& name) {
    close();
    name_ = name;
    std::string url;
    auto stream = std::make_unique<ofVideoStream>();
    // A camera plays live: its frames come when it gives them, the newest kept.
    const bool camera = ofIsCameraName(name);
    if (!ofVideoInputUrl(name, url, error_) ||
        !stream->start(url, camera ? "video4linux2" : nullptr, "", kFramesAhead, camera, error_)) {
        ofLog(OF_LOG_ERROR, "ofVideoPlayer: " + name + ": " + error_);
        return false;
    }
    stream->setLooping(loopState_ != OF_LOOP_NONE);
    const double duration = stream->getDuration();
    if (!open(std::move(stream))) {
        error_ = "its texture cannot be made";
        return false;
    }
    duration_ = duration;
    return true;
}

bool ofVideoPlayer::isLoaded() const {
    return stream() != nullptr;
}

void ofVideoPlayer::close() {
    shut();
    error_.clear();
    playing_ = paused_ = hasFrame_ = stalled_ = false;
    playhead_ = shownSeconds_ = duration_ = 0;
}

void ofVideoPlayer::play() {
    if (playing_) return;
    playing_ = true;
    lastClock_ = ofGetElapsedTimef();
}

void ofVideoPlayer::stop() {
    playing_ = false;
    setPosition(0);
}

void ofVideoPlayer::setLoopState(ofLoopType state) {
    loopState_ = state;
    if (stream()) stream()->setLooping(state != OF_LOOP_NONE);
}

void ofVideoPlayer::update() {
    forgetNewFrame();
    if (!stream()) return;
    const double clock = ofGetElapsedTimef();
    if (playing_ && !paused_) playhead_ += (clock - lastClock_) * speed_;
    lastClock_ = clock;
    ofVideoFrameQueue& frames = stream()->frames();
    for (;;) {
        ofVideoFrameQueue::Frame* frame = frames.front(kLongestWait);
        if (frame == nullptr) {
            if (!frames.isFinished() && !stalled_) {
                ofLog(OF_LOG_WARNING, "ofVideoPlayer: " + name_ +
                                          ": decoding has fallen behind; showing the frame it has");
                stalled_ = true;
            }
            break;
        }
        if (hasFrame_ && frame->seconds > playhead_ + kSameTime) break;
        show(frame->rgba.data());
        shownSeconds_ = frame->seconds;
        frames.pop();
        hasFrame_ = true;
    }
    std::string reason;
    if (stream()->takeBreak(reason)) {
        ofLog(OF_LOG_WARNING,
              "ofVideoPlayer: " + name_ + ": " + reason + "; keeping its last good frame");
    }
}

float ofVideoPlayer::getDuration() const {
    return static_cast<float>(duration_);
}

float ofVideoPlayer::getPosition() const {
    if (duration_ <= 0) return 0.f;
    return static_cast<float>(std::fmod(shownSeconds_, duration_) / duration_);
}

void ofVideoPlayer::setPosition(float position) {
    if (!stream()) return;
    const double clamped = position < 0.f ? 0.0 : (position > 1.f ? 1.0 : position);
    const double target = clamped * duration_;
    stream()->restartAt(target);
    playhead_ = shownSeconds_ = target;
    hasFrame_ = false;
}
