#pragma once

#include <string>
#include <vector>

#include "KelvraSoundAnalysis.h"

// The sound the player's program hears: --audio's file or device, else the first video
// picture's own sound track. Opened the first time a program with sound inputs runs, so
// programs without any never open a sound.
class PlayerSound {
public:
    // The sound at `seconds` of the player's clock for a program that has sound inputs;
    // null (silence) for one without, or when there is no sound to hear.
    KelvraSoundSource* forFrame(const std::string& audio, const std::vector<std::string>& pictures,
                                bool programHears, double seconds);

private:
    void choose(const std::string& audio, const std::vector<std::string>& pictures);

    KelvraSoundAnalysis analysis_;
    bool chosen_ = false;
};
