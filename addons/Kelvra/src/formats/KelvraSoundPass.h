#pragma once

#include <string>
#include <vector>

#include "KelvraProgramSource.h"
#include "ofFbo.h"
#include "ofShader.h"

// Shadertoy's sound pass run on the GPU as Shadertoy runs it: blocks of 512 x 512
// samples, one per texel, rendered into a float framebuffer and read back, each sample
// the (left, right) that mainSound gives, clipped to -1..1. The rate is Shadertoy's 44100.
class KelvraSoundPass {
public:
    static constexpr int kSampleRate = 44100;

    // Builds the source's sound pass; false when it has none or it does not build, with
    // the compiler's messages mapped to the user's files in `messages`.
    bool load(const KelvraProgramSource& source, std::vector<std::string>& messages);
    // `frames` stereo frames from frame `first` on, interleaved (left, right).
    void render(long long first, int frames, std::vector<float>& samples);

private:
    void renderBlock(long long block);

    ofShader program_;
    ofFbo target_;
    std::vector<float> texels_;
    long long renderedBlock_ = -1;
};
