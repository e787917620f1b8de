#include "KelvraSoundAnalysis.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLevelWindow = 2048;
constexpr int kBandBins = kLevelWindow / 2;
constexpr float kBandEdges[KelvraSoundAnalysis::kBandCount + 1] = {20.f, 250.f, 2000.f, 6000.f,
                                                                   20000.f};

}  // namespace

bool KelvraSoundAnalysis::open(const std::string& name) {
    analyses_.clear();
    window_.assign(OF_SOUND_HISTORY_FRAMES, 0.f);
    return input_.open(name);
}

void KelvraSoundAnalysis::update(double seconds) {
    input_.update(seconds);
    ++updates_;
}

void KelvraSoundAnalysis::getSamples(int channel, int count, float* out) const {
    input_.getSamples(channel, count, out);
}

KelvraSoundAnalysis::Analysis& KelvraSoundAnalysis::analysed(int channel, int bins) {
    auto found = std::find_if(analyses_.begin(), analyses_.end(), [&](const Analysis& each) {
        return each.channel == channel && each.bins == bins;
    });
    if (found == analyses_.end()) {
        Analysis analysis;
        analysis.channel = channel;
        analysis.bins = bins;
        analysis.spectrum = std::make_unique<ofSoundAnalyser>(2 * bins);
        found = analyses_.insert(analyses_.end(), std::move(analysis));
    }
    if (found->analysedAt != updates_) {
        const int size = found->spectrum->getFftSize();
        window_.resize(std::max(window_.size(), static_cast<size_t>(size)));
        input_.getSamples(channel, size, window_.data());
        found->spectrum->analyse(window_.data());
        found->analysedAt = updates_;
    }
    return *found;
}

void KelvraSoundAnalysis::getSpectrum(int channel, int bins, int count, float* out) {
    const ofSoundAnalyser& spectrum = *analysed(channel, bins).spectrum;
    for (int k = 0; k < count; ++k) out[k] = spectrum.getLevel(k);
}

float KelvraSoundAnalysis::getLevel() {
    input_.getSamples(-1, kLevelWindow, window_.data());
    double sum = 0;
    for (int k = 0; k < kLevelWindow; ++k) sum += static_cast<double>(window_[k]) * window_[k];
    return static_cast<float>(std::sqrt(sum / kLevelWindow));
}

float KelvraSoundAnalysis::getBand(float low, float high) {
    const ofSoundAnalyser& spectrum = *analysed(-1, kBandBins).spectrum;
    const float binWidth = static_cast<float>(OF_SOUND_SAMPLE_RATE) / (2 * kBandBins);
    const int first = std::clamp(static_cast<int>(std::floor(low / binWidth)), 0, kBandBins - 1);
    const int last = std::clamp(static_cast<int>(std::ceil(high / binWidth)), first, kBandBins - 1);
    float sum = 0;
    for (int k = first; k <= last; ++k) sum += spectrum.getLevel(k);
    return sum / static_cast<float>(last - first + 1);
}

void KelvraSoundAnalysis::getBandRange(int band, float& low, float& high) {
    low = kBandEdges[band];
    high = kBandEdges[band + 1];
}

void KelvraSoundAnalysis::getBands(std::vector<float>& bands) {
    bands.resize(kBandCount);
    for (int band = 0; band < kBandCount; ++band) {
        float low = 0, high = 0;
        getBandRange(band, low, high);
        bands[static_cast<size_t>(band)] = getBand(low, high);
    }
}
