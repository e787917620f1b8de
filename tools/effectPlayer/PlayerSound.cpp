#include "PlayerSound.h"

#include <cstdio>

#include "KelvraSoundAnalysis.h"
#include "ofVideoInput.h"

PlayerSound::PlayerSound() = default;
PlayerSound::~PlayerSound() = default;

KelvraSoundSource* PlayerSound::forFrame(const std::string& audio,
                                         const std::vector<std::string>& pictures,
                                         bool programHears, double seconds) {
    if (!programHears) return nullptr;
    if (!chosen_) choose(audio, pictures);
    if (analysis_ == nullptr || !analysis_->isOpen()) return nullptr;
    analysis_->update(seconds);
    return analysis_.get();
}

std::string PlayerSound::heardName(const std::string& audio,
                                   const std::vector<std::string>& pictures, std::string& problem) {
    if (!audio.empty()) return audio;
    for (const std::string& picture : pictures) {
        if (!ofIsVideoName(picture) || ofIsCameraName(picture)) continue;
        std::string reason;
        if (ofSoundInput::probe(picture, reason)) return picture;
        problem = picture + ": " + reason;
        return "";
    }
    return "";
}

void PlayerSound::choose(const std::string& audio, const std::vector<std::string>& pictures) {
    chosen_ = true;
    // --audio was checked before the window opened; a device may still fail here, and says
    // why.
    std::string problem;
    const std::string heard = heardName(audio, pictures, problem);
    if (!problem.empty()) {
        std::fprintf(stderr, "effectPlayer: %s; the program's sound inputs are silent\n",
                     problem.c_str());
    }
    if (heard.empty()) return;
    analysis_ = std::make_unique<KelvraSoundAnalysis>();
    analysis_->open(heard);
}
