#include "PlayerSound.h"

#include <cstdio>

#include "ofVideoInput.h"

KelvraSoundSource* PlayerSound::forFrame(const std::string& audio,
                                         const std::vector<std::string>& pictures,
                                         bool programHears, double seconds) {
    if (!programHears) return nullptr;
    if (!chosen_) choose(audio, pictures);
    if (!analysis_.isOpen()) return nullptr;
    analysis_.update(seconds);
    return &analysis_;
}

void PlayerSound::choose(const std::string& audio, const std::vector<std::string>& pictures) {
    chosen_ = true;
    if (!audio.empty()) {
        // Checked before the window opened; a device may still fail here, and says why.
        analysis_.open(audio);
        return;
    }
    for (const std::string& picture : pictures) {
        if (!ofIsVideoName(picture) || ofIsCameraName(picture)) continue;
        std::string reason;
        if (ofSoundInput::probe(picture, reason)) {
            analysis_.open(picture);
        } else {
            std::fprintf(stderr, "effectPlayer: %s: %s; the program's sound inputs are silent\n",
                         picture.c_str(), reason.c_str());
        }
        return;
    }
}
