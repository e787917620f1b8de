#include "PlayerSoundOut.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "KelvraSoundPass.h"
#include "ofSoundFileWriter.h"

namespace {

// Samples rendered and written at a time: one block of the pass.
constexpr int kChunkFrames = 512 * 512;

}  // namespace

std::string writeSoundPass(const KelvraProgramSource& source, double seconds,
                           const std::string& path) {
    KelvraSoundPass pass;
    std::vector<std::string> messages;
    if (!pass.load(source, messages)) return "--audio-out " + path + ": " + messages.front();
    ofSoundFileWriter writer;
    std::string reason;
    if (!writer.open(path, KelvraSoundPass::kSampleRate, 2, reason)) {
        return "--audio-out " + path + ": " + reason;
    }
    const long long total = std::llround(seconds * KelvraSoundPass::kSampleRate);
    std::vector<float> samples;
    for (long long first = 0; first < total; first += kChunkFrames) {
        const int frames = static_cast<int>(std::min<long long>(kChunkFrames, total - first));
        pass.render(first, frames, samples);
        if (!writer.write(samples.data(), frames, reason))
            return "--audio-out " + path + ": " + reason;
    }
    if (!writer.close(reason)) return "--audio-out " + path + ": " + reason;
    return "";
}
