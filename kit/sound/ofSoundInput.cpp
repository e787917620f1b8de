#include "ofSoundInput.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "../utils/ofDataPath.h"
#include "../utils/ofLog.h"
#include "ofSoundDecoder.h"

namespace {

constexpr int kBlockFrames = 1024;
// About a second and a half of sound decoded ahead.
constexpr int kQueueBlocks = 64;
// How long update() waits for a file's next block before giving silence; decoding runs far
// faster than the sound plays, so only a stalled input takes this long.
constexpr std::chrono::milliseconds kBlockWait{5000};

struct DeviceKind {
    const char* prefix;
    const char* inputFormat;
};
constexpr DeviceKind kDeviceKinds[] = {{"alsa:", "alsa"}, {"pulse:", "pulse"}, {"jack:", "jack"}};

const DeviceKind* deviceKindOf(const std::string& name) {
    for (const DeviceKind& kind : kDeviceKinds) {
        if (name.rfind(kind.prefix, 0) == 0) return &kind;
    }
    return nullptr;
}

}  // namespace

ofSoundInput::ofSoundInput() : decoder_(std::make_unique<ofSoundDecoder>()) {}

ofSoundInput::~ofSoundInput() {
    close();
}

bool ofSoundInput::isDeviceName(const std::string& name) {
    return deviceKindOf(name) != nullptr;
}

namespace {

// Opens the decoder on a file's data path or a device's own name.
bool openDecoder(ofSoundDecoder& decoder, const std::string& name, std::string& reason) {
    const DeviceKind* device = deviceKindOf(name);
    if (device != nullptr) {
        return decoder.open(name.substr(std::string(device->prefix).size()), device->inputFormat,
                            OF_SOUND_SAMPLE_RATE, reason);
    }
    const std::string path = ofToDataPath(name);
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = "no such file";
        return false;
    }
    return decoder.open(path, nullptr, OF_SOUND_SAMPLE_RATE, reason);
}

}  // namespace

bool ofSoundInput::probe(const std::string& name, std::string& reason) {
    ofSoundDecoder decoder;
    return openDecoder(decoder, name, reason);
}

bool ofSoundInput::open(const std::string& name) {
    close();
    name_ = name;
    error_.clear();
    live_ = isDeviceName(name);
    std::string reason;
    if (!openDecoder(*decoder_, name, reason)) {
        error_ = "ofSoundInput: " + name + ": " + reason;
        ofLog(OF_LOG_ERROR, error_);
        return false;
    }
    channels_ = decoder_->getChannelCount();
    const size_t frames = OF_SOUND_HISTORY_FRAMES + kBlockFrames;
    historyFrames_ = static_cast<long long>(frames);
    history_.assign(frames * static_cast<size_t>(channels_), 0.f);
    block_.assign(static_cast<size_t>(kBlockFrames) * static_cast<size_t>(channels_), 0.f);
    blocks_.allocate(kQueueBlocks, kBlockFrames, channels_);
    keptEnd_ = position_ = 0;
    ended_ = stopping_ = restartRequested_ = breakUnreported_ = false;
    thread_ = std::thread(&ofSoundInput::run, this);
    return true;
}

void ofSoundInput::close() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    requested_.notify_all();
    blocks_.stop();
    thread_.join();
}

bool ofSoundInput::waitForRestart() {
    std::unique_lock<std::mutex> lock(mutex_);
    requested_.wait(lock, [this] { return stopping_ || restartRequested_; });
    return !stopping_;
}

void ofSoundInput::run() {
    unsigned long long generation = blocks_.generation();
    std::vector<float> pending;
    const size_t blockSamples = block_.size();
    std::string reason;
    for (;;) {
        bool restart = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
            restart = std::exchange(restartRequested_, false);
        }
        if (restart) {
            generation = blocks_.generation();
            pending.clear();
            if (!decoder_->rewind(reason)) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    breakReason_ = reason;
                    breakUnreported_ = true;
                }
                blocks_.finish(generation);
                if (!waitForRestart()) return;
                continue;
            }
        }
        const ofSoundDecoder::Result result = decoder_->next(pending, reason);
        size_t used = 0;
        bool current = true;
        while (current && pending.size() - used >= blockSamples) {
            current = blocks_.push(pending.data() + used, generation, live_);
            used += blockSamples;
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(used));
        if (!current) continue;
        if (result == ofSoundDecoder::Result::samples) continue;
        // A file starts over at its end, its last part block carried into the next pass.
        if (result == ofSoundDecoder::Result::end && !live_ && decoder_->rewind(reason)) continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            breakReason_ = result == ofSoundDecoder::Result::end ? "the device ended" : reason;
            breakUnreported_ = true;
        }
        blocks_.finish(generation);
        if (!waitForRestart()) return;
    }
}

void ofSoundInput::restartFromStart() {
    blocks_.flush();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        restartRequested_ = true;
    }
    requested_.notify_all();
    std::fill(history_.begin(), history_.end(), 0.f);
    keptEnd_ = position_ = 0;
    ended_ = false;
}

void ofSoundInput::keep(const float* block) {
    const size_t channels = static_cast<size_t>(channels_);
    for (int frame = 0; frame < kBlockFrames; ++frame) {
        const size_t slot = static_cast<size_t>((keptEnd_ + frame) % historyFrames_);
        std::copy(block + static_cast<size_t>(frame) * channels,
                  block + static_cast<size_t>(frame + 1) * channels,
                  history_.begin() + static_cast<long>(slot * channels));
    }
    keptEnd_ += kBlockFrames;
}

void ofSoundInput::update(double seconds) {
    if (!isOpen()) return;
    if (live_) {
        while (blocks_.pop(block_.data(), std::chrono::milliseconds(0)) ==
               ofSoundBlockQueue::Taken::block) {
            keep(block_.data());
        }
        position_ = keptEnd_;
    } else {
        const long long target =
            std::llround(std::max(0.0, seconds) * static_cast<double>(OF_SOUND_SAMPLE_RATE));
        if (target < position_) restartFromStart();
        while (keptEnd_ < target) {
            const ofSoundBlockQueue::Taken taken = ended_ ? ofSoundBlockQueue::Taken::finished
                                                          : blocks_.pop(block_.data(), kBlockWait);
            if (taken != ofSoundBlockQueue::Taken::block) {
                // Past a broken input, or one that stalls, the sound is silence.
                ended_ = true;
                std::fill(block_.begin(), block_.end(), 0.f);
            }
            keep(block_.data());
        }
        position_ = target;
    }
    std::string reason;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!std::exchange(breakUnreported_, false)) return;
        reason = breakReason_;
    }
    ofLog(OF_LOG_WARNING, "ofSoundInput: " + name_ + ": " + reason);
}

float ofSoundInput::sampleAt(long long frame, int channel) const {
    if (frame < 0 || frame >= keptEnd_ || frame < keptEnd_ - historyFrames_) return 0.f;
    const size_t slot = static_cast<size_t>(frame % historyFrames_);
    return history_[slot * static_cast<size_t>(channels_) + static_cast<size_t>(channel)];
}

void ofSoundInput::getSamples(int channel, int count, float* out) const {
    count = std::min(count, OF_SOUND_HISTORY_FRAMES);
    const long long first = position_ - count;
    for (int k = 0; k < count; ++k) {
        if (channel >= 0) {
            out[k] = channel < channels_ ? sampleAt(first + k, channel) : 0.f;
            continue;
        }
        float sum = 0;
        for (int c = 0; c < channels_; ++c) sum += sampleAt(first + k, c);
        out[k] = channels_ > 0 ? sum / static_cast<float>(channels_) : 0.f;
    }
}
