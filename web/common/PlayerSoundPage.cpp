// A page hears no sound files and writes none: the kit's sound input reads through FFmpeg's
// libraries, which the web build does not have. The player's sound is silence there, and
// its sound outputs are refused in one line.
#include <algorithm>

#include "PlayerSound.h"
#include "PlayerSoundOut.h"
#include "PlayerVideoSound.h"

class KelvraSoundAnalysis {};
class ofSoundInput {};

PlayerSound::PlayerSound() = default;
PlayerSound::~PlayerSound() = default;

KelvraSoundSource* PlayerSound::forFrame(const std::string&, const std::vector<std::string>&, bool,
                                         double) {
    return nullptr;
}

std::string PlayerSound::heardName(const std::string&, const std::vector<std::string>&,
                                   std::string&) {
    return "";
}

std::string writeSoundPass(const KelvraProgramSource&, double, const std::string& path) {
    return "--audio-out " + path + ": a page writes no sound files";
}

PlayerVideoSound::PlayerVideoSound() = default;
PlayerVideoSound::~PlayerVideoSound() = default;

bool PlayerVideoSound::isPresent() const {
    return false;
}

std::string PlayerVideoSound::prepare(const KelvraProgramSource&, const std::string&, double) {
    return "";
}

void PlayerVideoSound::samples(long long, int count, float* stereo) {
    std::fill(stereo, stereo + 2 * count, 0.f);
}
