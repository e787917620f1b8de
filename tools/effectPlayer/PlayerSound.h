#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KelvraSoundSource.h"

class KelvraSoundAnalysis;

// The sound the player's program hears: --audio's file or device, else the first video
// picture's own sound track. Opened the first time a program with sound inputs runs, so
// programs without any never open a sound.
class PlayerSound {
public:
    PlayerSound();
    ~PlayerSound();
    PlayerSound(const PlayerSound&) = delete;
    PlayerSound& operator=(const PlayerSound&) = delete;

    // The sound at `seconds` of the player's clock for a program that has sound inputs;
    // null (silence) for one without, or when there is no sound to hear.
    KelvraSoundSource* forFrame(const std::string& audio, const std::vector<std::string>& pictures,
                                bool programHears, double seconds);

    // What a program hears: --audio's file or device, else the first video picture whose
    // sound track can be read; "" for none. A video picture without a readable track is
    // told in `problem`.
    static std::string heardName(const std::string& audio, const std::vector<std::string>& pictures,
                                 std::string& problem);

private:
    void choose(const std::string& audio, const std::vector<std::string>& pictures);

    // Made when a sound is chosen; a page has none.
    std::unique_ptr<KelvraSoundAnalysis> analysis_;
    bool chosen_ = false;
};
