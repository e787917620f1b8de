#pragma once

#include <vector>

#include "KelvraProgramSource.h"
#include "ofTexture.h"

class KelvraSoundSource;

// The textures of a program's sound images (see KelvraSoundImage), made once at load and
// written every frame from a sound source, or as silence without one; 2-D textures, as
// the formats read every picture:
// - Shadertoy's 512 x 2 bytes: row 0 the spectrum's 512 bins (getByteFrequencyData of a
//   1024-sample analysis), row 1 the first 512 of those 1024 samples
//   (getByteTimeDomainData), in red, green and blue alike;
// - ISF's audio: one row per channel of the newest `width` samples, as 0.5 + sample / 2,
//   32-bit float, in red, green and blue alike;
// - ISF's audioFFT: one row per channel of `width` spectrum bins, lowest first, 0..1.
class KelvraSoundImages {
public:
    // Makes the images' textures, silent, with one row per channel for ISF's.
    void allocate(const std::vector<KelvraSoundImage>& images);
    // Writes every image from the source (silence without one). A source of another
    // channel count than the images' makes their textures again, in the same objects.
    void update(KelvraSoundSource* sound);
    const ofTexture& texture(size_t k) const { return textures_[k]; }
    size_t imageCount() const { return textures_.size(); }

private:
    void makeTextures(int channels);
    void writeShadertoy(size_t k, KelvraSoundSource* sound);
    void writeIsf(size_t k, KelvraSoundSource* sound);

    std::vector<KelvraSoundImage> images_;
    std::vector<ofTexture> textures_;
    int channels_ = 1;
    std::vector<float> samples_;
    std::vector<float> floatTexels_;
    std::vector<unsigned char> byteTexels_;
};
