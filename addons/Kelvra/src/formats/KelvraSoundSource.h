#pragma once

// Where a format's sound images get their numbers each frame: the newest samples and
// their spectrum, as the Web Audio API's AnalyserNode gives them (the browser hosts make
// their sound textures that way). The player and the demo give one over a sound input;
// the effect only reads it, so the framework needs no sound library of its own.
class KelvraSoundSource {
public:
    virtual ~KelvraSoundSource() = default;
    virtual int getChannelCount() const = 0;
    // The `count` newest samples (-1 to 1), oldest first, of one channel or, for channel
    // -1, the channels' mean.
    virtual void getSamples(int channel, int count, float* out) const = 0;
    // The first `count` bins of the spectrum of the `2 * bins` newest samples of a channel
    // (-1: the mean), smoothed over the previous frame's, each as 0..1 over -100..-30 dB.
    // Analyses of one size and channel are made once a frame.
    virtual void getSpectrum(int channel, int bins, int count, float* out) = 0;
};
