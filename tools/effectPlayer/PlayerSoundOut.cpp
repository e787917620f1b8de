#include "PlayerSoundOut.h"

#include <algorithm>
#include <cmath>

#include "KelvraSoundPass.h"
#include "ofSoundFileWriter.h"

namespace {

// Samples rendered at a time: one block of the pass.
constexpr int kChunkFrames = 512 * 512;
constexpr int kChannels = 2;

}  // namespace

std::string renderSoundPass(const KelvraProgramSource& source, double seconds,
                            std::vector<float>& stereo) {
    KelvraSoundPass pass;
    std::vector<std::string> messages;
    if (!pass.load(source, messages)) return messages.front();
    const long long total = std::llround(seconds * KelvraSoundPass::kSampleRate);
    stereo.clear();
    stereo.reserve(static_cast<size_t>(total * kChannels));
    std::vector<float> samples;
    for (long long first = 0; first < total; first += kChunkFrames) {
        const int frames = static_cast<int>(std::min<long long>(kChunkFrames, total - first));
        pass.render(first, frames, samples);
        stereo.insert(stereo.end(), samples.begin(), samples.begin() + frames * kChannels);
    }
    return "";
}

std::string writeSoundPass(const KelvraProgramSource& source, double seconds,
                           const std::string& path) {
    std::vector<float> stereo;
    if (const std::string problem = renderSoundPass(source, seconds, stereo); !problem.empty())
        return "--audio-out " + path + ": " + problem;
    ofSoundFileWriter writer;
    std::string reason;
    const int frames = static_cast<int>(stereo.size() / kChannels);
    if (!writer.open(path, KelvraSoundPass::kSampleRate, kChannels, reason) ||
        !writer.write(stereo.data(), frames, reason) || !writer.close(reason)) {
        return "--audio-out " + path + ": " + reason;
    }
    return "";
}
