#include "KelvraSoundImages.h"

#include <algorithm>
#include <cmath>

#include "KelvraSoundSource.h"

namespace {

constexpr int kShadertoyWidth = 512;
constexpr int kShadertoyAnalysis = 1024;

// A level 0..1 as the AnalyserNode's byte: rounded down, as getByteFrequencyData does.
unsigned char spectrumByte(float level) {
    return static_cast<unsigned char>(std::clamp(std::floor(level * 255.f), 0.f, 255.f));
}

unsigned char waveformByte(float sample) {
    return static_cast<unsigned char>(std::clamp(std::floor(128.f * (1.f + sample)), 0.f, 255.f));
}

}  // namespace

void KelvraSoundImages::allocate(const std::vector<KelvraSoundImage>& images) {
    images_ = images;
    textures_.clear();
    textures_.resize(images_.size());
    makeTextures(1);
    update(nullptr);
}

void KelvraSoundImages::makeTextures(int channels) {
    channels_ = channels;
    size_t widest = kShadertoyAnalysis;
    for (size_t k = 0; k < images_.size(); ++k) {
        const bool shadertoy = images_[k].kind == KelvraSoundImage::Kind::ShadertoyMusic;
        const int width = shadertoy ? kShadertoyWidth : images_[k].width;
        const int height = shadertoy ? 2 : channels_;
        textures_[k].allocate(width, height, shadertoy ? GL_RGBA8 : GL_RGBA32F, GL_TEXTURE_2D);
        widest = std::max(widest, static_cast<size_t>(width));
    }
    samples_.resize(widest);
    floatTexels_.resize(widest * 4 * static_cast<size_t>(channels_));
    byteTexels_.resize(kShadertoyWidth * 2 * 4);
}

void KelvraSoundImages::update(KelvraSoundSource* sound) {
    const int channels = sound == nullptr ? channels_ : std::max(1, sound->getChannelCount());
    if (channels != channels_) makeTextures(channels);
    for (size_t k = 0; k < images_.size(); ++k) {
        if (!textures_[k].isAllocated()) continue;
        if (images_[k].kind == KelvraSoundImage::Kind::ShadertoyMusic) {
            writeShadertoy(k, sound);
        } else {
            writeIsf(k, sound);
        }
    }
}

void KelvraSoundImages::writeShadertoy(size_t k, KelvraSoundSource* sound) {
    std::fill(samples_.begin(), samples_.end(), 0.f);
    if (sound != nullptr) sound->getSpectrum(-1, kShadertoyWidth, kShadertoyWidth, samples_.data());
    unsigned char* texel = byteTexels_.data();
    for (int x = 0; x < kShadertoyWidth; ++x, texel += 4) {
        std::fill(texel, texel + 3, spectrumByte(samples_[static_cast<size_t>(x)]));
        texel[3] = 255;
    }
    std::fill(samples_.begin(), samples_.end(), 0.f);
    if (sound != nullptr) sound->getSamples(-1, kShadertoyAnalysis, samples_.data());
    for (int x = 0; x < kShadertoyWidth; ++x, texel += 4) {
        std::fill(texel, texel + 3, waveformByte(samples_[static_cast<size_t>(x)]));
        texel[3] = 255;
    }
    textures_[k].loadData(byteTexels_.data(), kShadertoyWidth, 2);
}

void KelvraSoundImages::writeIsf(size_t k, KelvraSoundSource* sound) {
    const bool spectrum = images_[k].kind == KelvraSoundImage::Kind::IsfSpectrum;
    const int width = images_[k].width;
    float* texel = floatTexels_.data();
    for (int channel = 0; channel < channels_; ++channel) {
        std::fill(samples_.begin(), samples_.end(), 0.f);
        const bool has = sound != nullptr && channel < sound->getChannelCount();
        if (has && spectrum) sound->getSpectrum(channel, width, width, samples_.data());
        if (has && !spectrum) sound->getSamples(channel, width, samples_.data());
        for (int x = 0; x < width; ++x, texel += 4) {
            const float sample = samples_[static_cast<size_t>(x)];
            std::fill(texel, texel + 3, spectrum ? sample : 0.5f + 0.5f * sample);
            texel[3] = 1.f;
        }
    }
    textures_[k].loadData(floatTexels_.data(), width, channels_);
}
