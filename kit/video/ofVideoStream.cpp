#include "ofVideoStream.h"

#include <utility>

namespace {

// Frames this close to a requested start time count as at it: far below any frame's
// length, above the millisecond some containers (Matroska, WebM) round their times to.
constexpr double kSameTime = 1e-3;
// A pass through an input shorter than this (a single picture without a length) still
// moves time on, so that looping it cannot give endless frames of one time.
constexpr double kShortestPass = 1e-3;

}  // namespace

ofVideoStream::~ofVideoStream() {
    stop();
}

bool ofVideoStream::start(const std::string& url, const char* inputFormat,
                          const std::string& videoSize, int capacity, bool live,
                          std::string& reason) {
    stop();
    if (!decoder_.open(url, inputFormat, videoSize, reason)) return false;
    width_ = decoder_.getWidth();
    height_ = decoder_.getHeight();
    duration_ = decoder_.getDuration();
    live_ = live;
    stopping_ = restartRequested_ = breakUnreported_ = false;
    breakReason_.clear();
    frames_.allocate(capacity, width_, height_);
    thread_ = std::thread(&ofVideoStream::run, this);
    return true;
}

void ofVideoStream::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    requested_.notify_all();
    frames_.stop();
    thread_.join();
}

void ofVideoStream::setLooping(bool looping) {
    std::lock_guard<std::mutex> lock(mutex_);
    looping_ = looping;
}

// The new generation begins before the request is seen, so the decoding side, taking the
// generation when it sees the request, can only stamp the new one on what it gives next.
void ofVideoStream::restartAt(double seconds) {
    frames_.flush();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        restartRequested_ = true;
        restartSeconds_ = seconds;
    }
    requested_.notify_all();
}

bool ofVideoStream::takeBreak(std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!breakUnreported_) return false;
    breakUnreported_ = false;
    reason = breakReason_;
    return true;
}

void ofVideoStream::breakWith(const std::string& reason, unsigned long long generation) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        breakReason_ = reason;
        breakUnreported_ = true;
    }
    frames_.finish(generation);
}

// Until a restart or the stop is asked for; false for the stop.
bool ofVideoStream::waitForRestart() {
    std::unique_lock<std::mutex> lock(mutex_);
    requested_.wait(lock, [this] { return stopping_ || restartRequested_; });
    return !stopping_;
}

void ofVideoStream::run() {
    unsigned long long generation = frames_.generation();
    double passOffset = 0, startSeconds = -1;
    std::string reason;
    for (;;) {
        bool restart = false, looping = true;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
            restart = std::exchange(restartRequested_, false);
            if (restart) startSeconds = restartSeconds_;
            looping = looping_;
        }
        if (restart) {
            generation = frames_.generation();
            passOffset = 0;
            if (!decoder_.rewind(reason)) {
                breakWith(reason, generation);
                if (!waitForRestart()) return;
                continue;
            }
        }
        ofVideoFrameQueue::Frame* frame = frames_.acquire(live_);
        if (frame == nullptr) return;
        double seconds = 0;
        const ofVideoDecoder::Result result = decoder_.next(frame->rgba.data(), seconds, reason);
        if (result == ofVideoDecoder::Result::frame) {
            if (seconds + kSameTime < startSeconds) {
                frames_.giveBack(frame);
                continue;
            }
            startSeconds = -1;
            frame->seconds = seconds + passOffset;
            frame->generation = generation;
            frames_.publish(frame);
            continue;
        }
        frames_.giveBack(frame);
        if (result == ofVideoDecoder::Result::end && looping) {
            const double pass = decoder_.getReadLength();
            if (decoder_.rewind(reason)) {
                passOffset += pass > kShortestPass ? pass : kShortestPass;
                continue;
            }
        }
        if (result == ofVideoDecoder::Result::end && !looping) {
            frames_.finish(generation);
        } else {
            breakWith(reason, generation);
        }
        if (!waitForRestart()) return;
    }
}
