#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "ofVideoDecoder.h"
#include "ofVideoFrameQueue.h"

// A decoder on a thread of its own, filling a small queue of frames in decode order. The
// player and the grabber read the queue on the GL thread. Private to the video classes.
class ofVideoStream {
public:
    ofVideoStream() = default;
    // Stops the thread and waits for it.
    ~ofVideoStream();
    ofVideoStream(const ofVideoStream&) = delete;
    ofVideoStream& operator=(const ofVideoStream&) = delete;

    // Opens the input (see ofVideoDecoder::open) and starts decoding into a queue of
    // `capacity` frames. `live` (a camera) keeps the newest frames when the reader falls
    // behind; otherwise decoding waits for the reader, so no frame is ever skipped.
    bool start(const std::string& url, const char* inputFormat, const std::string& videoSize,
               int capacity, bool live, std::string& reason);
    void stop();

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    double getDuration() const { return duration_; }
    ofVideoFrameQueue& frames() { return frames_; }

    // Whether the end of the input starts it over (the default); frame times keep growing
    // across the passes, by the length of one pass each time.
    void setLooping(bool looping);
    // Starts the input over from its first frame, giving only frames from `seconds` on
    // (times count from the first frame); what was queued is dropped.
    void restartAt(double seconds);
    // The reason the input broke, once: true the first time it is asked after a break.
    bool takeBreak(std::string& reason);

private:
    void run();
    bool waitForRestart();
    void breakWith(const std::string& reason, unsigned long long generation);

    ofVideoDecoder decoder_;
    ofVideoFrameQueue frames_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable requested_;
    int width_ = 0, height_ = 0;
    double duration_ = 0;
    bool live_ = false;
    bool looping_ = true;
    bool stopping_ = false;
    bool restartRequested_ = false;
    double restartSeconds_ = 0;
    std::string breakReason_;
    bool breakUnreported_ = false;
};
