#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KelvraProgramSource.h"

class ofSoundInput;

// The sound track of a recording's video: the program's own sound (its sound pass) when it
// has one, else the sound it hears (--audio's file, or a video picture's own track), read a
// second time so that the track holds every sample in step with the pictures. A program
// that neither makes nor hears a sound gives a video without one.
class PlayerVideoSound {
public:
    PlayerVideoSound();
    ~PlayerVideoSound();
    PlayerVideoSound(const PlayerVideoSound&) = delete;
    PlayerVideoSound& operator=(const PlayerVideoSound&) = delete;

    // Chooses the track for the program; "" when there is one or none is needed, else why
    // the sound pass could not be rendered.
    std::string prepare(const KelvraProgramSource& source, const std::string& heard,
                        double seconds);
    bool isPresent() const;
    // The `count` stereo frames from frame `first` of the recording on, at 44100 Hz.
    void samples(long long first, int count, float* stereo);

private:
    bool fromPass_ = false;
    std::vector<float> pass_;
    std::unique_ptr<ofSoundInput> heard_;
    std::vector<float> left_, right_;
};
