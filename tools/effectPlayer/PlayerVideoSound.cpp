#include "PlayerVideoSound.h"

#include <algorithm>

#include "PlayerSoundOut.h"
#include "ofSoundInput.h"

PlayerVideoSound::PlayerVideoSound() = default;
PlayerVideoSound::~PlayerVideoSound() = default;

bool PlayerVideoSound::isPresent() const {
    return fromPass_ || (heard_ != nullptr && heard_->isOpen());
}

std::string PlayerVideoSound::prepare(const KelvraProgramSource& source, const std::string& heard,
                                      double seconds) {
    if (!source.soundPass.text.empty()) {
        fromPass_ = true;
        return renderSoundPass(source, seconds, pass_);
    }
    if (source.soundImages.empty() || heard.empty()) return "";
    heard_ = std::make_unique<ofSoundInput>();
    if (heard_->open(heard)) {
        left_.resize(OF_SOUND_HISTORY_FRAMES);
        right_.resize(OF_SOUND_HISTORY_FRAMES);
    }
    return "";
}

void PlayerVideoSound::samples(long long first, int count, float* stereo) {
    if (fromPass_) {
        for (int k = 0; k < count; ++k) {
            const size_t at = static_cast<size_t>(first + k) * 2;
            stereo[2 * k] = at < pass_.size() ? pass_[at] : 0.f;
            stereo[2 * k + 1] = at + 1 < pass_.size() ? pass_[at + 1] : 0.f;
        }
        return;
    }
    // The input's position follows the time it is given: the frames up to first + count.
    const int taken = std::min(count, OF_SOUND_HISTORY_FRAMES);
    heard_->update(static_cast<double>(first + count) / OF_SOUND_SAMPLE_RATE);
    const int rightChannel = heard_->getChannelCount() > 1 ? 1 : 0;
    heard_->getSamples(0, taken, left_.data());
    heard_->getSamples(rightChannel, taken, right_.data());
    std::fill(stereo, stereo + 2 * (count - taken), 0.f);
    for (int k = 0; k < taken; ++k) {
        stereo[2 * (count - taken + k)] = left_[static_cast<size_t>(k)];
        stereo[2 * (count - taken + k) + 1] = right_[static_cast<size_t>(k)];
    }
}
