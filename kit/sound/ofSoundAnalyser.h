#pragma once

#include <memory>
#include <vector>

// The spectrum of a sound's newest samples, analysed as the Web Audio API's AnalyserNode
// does (the browser's sound textures are made that way): a Blackman window over the
// newest fftSize samples, a real transform by FFTW3, each bin's magnitude divided by
// fftSize and smoothed over the previous analysis by the smoothing constant, then in
// decibels, and as bytes mapped from the decibel range to 0..255.
class ofSoundAnalyser {
public:
    // `fftSize`, a power of two from 32 to 32768; fftSize / 2 bins.
    explicit ofSoundAnalyser(int fftSize = 2048);
    ~ofSoundAnalyser();
    ofSoundAnalyser(const ofSoundAnalyser&) = delete;
    ofSoundAnalyser& operator=(const ofSoundAnalyser&) = delete;

    int getFftSize() const { return fftSize_; }
    int getBinCount() const { return fftSize_ / 2; }
    // The weight of the previous analysis, 0 to 1 (AnalyserNode's smoothingTimeConstant,
    // 0.8 unless set).
    void setSmoothing(float smoothing);
    // The decibels mapped to 0 and 255 (-100 and -30 unless set).
    void setDecibelRange(float minimum, float maximum);
    // Forgets the previous analysis, as a new node starts.
    void reset();

    // Analyses the newest fftSize samples, oldest first.
    void analyse(const float* samples);
    // Bin k's smoothed level in decibels (-infinity for silence).
    float getDecibels(int bin) const;
    // Bin k mapped from the decibel range to 0..1, clamped; getByte's value before it
    // is rounded down to a byte.
    float getLevel(int bin) const;
    // Bin k as getByteFrequencyData gives it.
    unsigned char getByte(int bin) const;

private:
    struct Transform;

    int fftSize_;
    float smoothing_ = 0.8f;
    float minimumDecibels_ = -100.f, maximumDecibels_ = -30.f;
    std::vector<float> window_;
    std::vector<float> smoothed_;
    std::unique_ptr<Transform> transform_;
};

// A sample (-1 to 1) as getByteTimeDomainData gives it: 128 for silence.
unsigned char ofSoundWaveformByte(float sample);
