#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ofSoundBlockQueue.h"

class ofSoundDecoder;

// The rate every sound input gives its samples at, whatever its source's rate.
constexpr int OF_SOUND_SAMPLE_RATE = 44100;
// How many of the newest frames an input keeps readable behind its position.
constexpr int OF_SOUND_HISTORY_FRAMES = 4096;

// A sound read as samples: an audio file or a video's own sound track (a relative name in
// the data folder), or a capture device named "alsa:DEVICE", "pulse:DEVICE" or
// "jack:CLIENT" through libavdevice. Decoding runs on a thread of its own into a small
// queue of blocks made at open. A file's position follows the time the caller gives
// update(), so on the kit's fixed clock the same run reads the same samples every time; a
// device's position is simply its newest sample. A file starts over at its end.
class ofSoundInput {
public:
    ofSoundInput();
    ~ofSoundInput();
    ofSoundInput(const ofSoundInput&) = delete;
    ofSoundInput& operator=(const ofSoundInput&) = delete;

    // Whether a name is a capture device rather than a file.
    static bool isDeviceName(const std::string& name);

    // Opens the sound as open() does and closes it again, logging nothing: false with a
    // one-line reason when it cannot be read.
    static bool probe(const std::string& name, std::string& reason);

    // Opens the sound and starts decoding. False, with the reason logged as one line and
    // kept in getError(), when it cannot be read.
    bool open(const std::string& name);
    bool isOpen() const { return thread_.joinable(); }
    const std::string& getError() const { return error_; }
    bool isLive() const { return live_; }
    int getChannelCount() const { return channels_; }
    void close();

    // Moves a file's position to `seconds` from its first sample (a time before the
    // position starts the file over there); takes a device's newest samples.
    void update(double seconds);
    // The position, in frames from the first.
    long long getPosition() const { return position_; }
    // The `count` newest frames up to the position (count at most OF_SOUND_HISTORY_FRAMES),
    // oldest first, of one channel or, for channel -1, the channels' mean. Frames before
    // the first are silence.
    void getSamples(int channel, int count, float* out) const;

private:
    void run();
    bool waitForRestart();
    void restartFromStart();
    void keep(const float* block);
    float sampleAt(long long frame, int channel) const;

    std::unique_ptr<ofSoundDecoder> decoder_;
    ofSoundBlockQueue blocks_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable requested_;
    bool stopping_ = false;
    bool restartRequested_ = false;
    std::string breakReason_;
    bool breakUnreported_ = false;

    std::string name_, error_;
    bool live_ = false;
    int channels_ = 0;
    // The newest frames, a ring of OF_SOUND_HISTORY_FRAMES plus a block, by frame number.
    std::vector<float> history_;
    std::vector<float> block_;
    long long historyFrames_ = 0;
    long long keptEnd_ = 0;  // one past the newest frame kept
    long long position_ = 0;
    bool ended_ = false;
};
