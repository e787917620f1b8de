#include "ofSoundAnalyser.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The Blackman window's alpha, as the AnalyserNode uses it.
constexpr double kBlackmanAlpha = 0.16;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

// FFTW's aligned buffers and its plan over them, made once per size.
struct ofSoundAnalyser::Transform {
    explicit Transform(int size)
        : input(fftwf_alloc_real(static_cast<size_t>(size))),
          output(fftwf_alloc_complex(static_cast<size_t>(size / 2 + 1))),
          plan(fftwf_plan_dft_r2c_1d(size, input, output, FFTW_ESTIMATE)) {}
    ~Transform() {
        fftwf_destroy_plan(plan);
        fftwf_free(output);
        fftwf_free(input);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    float* input;
    fftwf_complex* output;
    fftwf_plan plan;
};

ofSoundAnalyser::ofSoundAnalyser(int fftSize)
    : fftSize_(std::clamp(fftSize, 32, 32768)),
      window_(static_cast<size_t>(fftSize_)),
      smoothed_(static_cast<size_t>(fftSize_ / 2), 0.f),
      transform_(std::make_unique<Transform>(fftSize_)) {
    const double a0 = (1 - kBlackmanAlpha) / 2, a1 = 0.5, a2 = kBlackmanAlpha / 2;
    for (int n = 0; n < fftSize_; ++n) {
        const double phase = 2 * kPi * n / fftSize_;
        window_[static_cast<size_t>(n)] =
            static_cast<float>(a0 - a1 * std::cos(phase) + a2 * std::cos(2 * phase));
    }
}

ofSoundAnalyser::~ofSoundAnalyser() = default;

void ofSoundAnalyser::setSmoothing(float smoothing) {
    smoothing_ = std::clamp(smoothing, 0.f, 1.f);
}

void ofSoundAnalyser::setDecibelRange(float minimum, float maximum) {
    if (minimum >= maximum) return;
    minimumDecibels_ = minimum;
    maximumDecibels_ = maximum;
}

void ofSoundAnalyser::reset() {
    std::fill(smoothed_.begin(), smoothed_.end(), 0.f);
}

void ofSoundAnalyser::analyse(const float* samples) {
    for (int n = 0; n < fftSize_; ++n) {
        transform_->input[n] = samples[n] * window_[static_cast<size_t>(n)];
    }
    fftwf_execute(transform_->plan);
    const float scale = 1.f / static_cast<float>(fftSize_);
    for (int k = 0; k < getBinCount(); ++k) {
        const float magnitude =
            std::hypot(transform_->output[k][0], transform_->output[k][1]) * scale;
        float& kept = smoothed_[static_cast<size_t>(k)];
        kept = smoothing_ * kept + (1 - smoothing_) * magnitude;
        // As the node does, a value that no longer is a number starts afresh.
        if (!std::isfinite(kept)) kept = 0;
    }
}

float ofSoundAnalyser::getDecibels(int bin) const {
    if (bin < 0 || bin >= getBinCount()) return -std::numeric_limits<float>::infinity();
    return 20.f * std::log10(smoothed_[static_cast<size_t>(bin)]);
}

float ofSoundAnalyser::getLevel(int bin) const {
    const float decibels = getDecibels(bin);
    const float level = (decibels - minimumDecibels_) / (maximumDecibels_ - minimumDecibels_);
    return std::isfinite(level) ? std::clamp(level, 0.f, 1.f) : 0.f;
}

unsigned char ofSoundAnalyser::getByte(int bin) const {
    const float decibels = getDecibels(bin);
    const float scaled =
        255.f / (maximumDecibels_ - minimumDecibels_) * (decibels - minimumDecibels_);
    if (!(scaled > 0)) return 0;
    return static_cast<unsigned char>(std::min(255.f, std::floor(scaled)));
}

unsigned char ofSoundWaveformByte(float sample) {
    const float scaled = std::floor(128.f * (1.f + sample));
    if (!(scaled > 0)) return 0;
    return static_cast<unsigned char>(std::min(255.f, scaled));
}
