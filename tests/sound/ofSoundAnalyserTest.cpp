#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "SoundFiles.h"
#include "ofSoundAnalyser.h"
#include "ofSoundInput.h"

namespace {

constexpr int kFftSize = 2048;
constexpr double kPi = 3.14159265358979323846;

// The AnalyserNode's analysis written out directly: a Blackman window (alpha 0.16, so
// 0.42, 0.5 and 0.08), a plain DFT in double precision, magnitudes over N, smoothing,
// decibels and the byte mapping of -100..-30 dB to 0..255.
struct AnalyserModel {
    std::vector<double> smoothed = std::vector<double>(kFftSize / 2, 0.0);

    void analyse(const std::vector<float>& samples, double smoothing) {
        for (int k = 0; k < kFftSize / 2; ++k) {
            std::complex<double> sum;
            for (int n = 0; n < kFftSize; ++n) {
                const double window = 0.42 - 0.5 * std::cos(2 * kPi * n / kFftSize) +
                                      0.08 * std::cos(4 * kPi * n / kFftSize);
                sum += samples[static_cast<size_t>(n)] * window *
                       std::polar(1.0, -2 * kPi * k * n / kFftSize);
            }
            const double magnitude = std::abs(sum) / kFftSize;
            smoothed[static_cast<size_t>(k)] =
                smoothing * smoothed[static_cast<size_t>(k)] + (1 - smoothing) * magnitude;
        }
    }
    int byteOf(int k) const {
        const double decibels = 20 * std::log10(smoothed[static_cast<size_t>(k)]);
        return static_cast<int>(
            std::clamp(std::floor(255.0 / 70.0 * (decibels + 100)), 0.0, 255.0));
    }
};

int peakBin(const ofSoundAnalyser& spectrum) {
    int peak = 0;
    for (int k = 1; k < spectrum.getBinCount(); ++k) {
        if (spectrum.getDecibels(k) > spectrum.getDecibels(peak)) peak = k;
    }
    return peak;
}

struct SineCase {
    double bin;  // the sine's frequency in bins (rate / fftSize)
    double amplitude;
};

class SoundAnalyserSineTest : public testing::TestWithParam<SineCase> {};

// A sine's peak lands in the bin nearest its frequency, and every byte agrees with the
// direct model over two analyses (the second smoothed over the first). FFTW's float
// transform differs from the double DFT by about 1e-6 relative, a hundred-thousandth of a
// decibel, which moves a byte only where the model's value sits on a whole byte: 1.
TEST_P(SoundAnalyserSineTest, PeakInItsBinAndBytesAsTheModel) {
    const SineCase sine = GetParam();
    const double frequency = sine.bin * OF_SOUND_SAMPLE_RATE / kFftSize;
    const std::vector<float> first =
        soundFiles::sine(frequency, sine.amplitude, kFftSize, 1, OF_SOUND_SAMPLE_RATE);
    std::vector<float> second =
        soundFiles::sine(frequency, sine.amplitude, 2 * kFftSize, 1, OF_SOUND_SAMPLE_RATE);
    second.erase(second.begin(), second.begin() + kFftSize);
    ofSoundAnalyser spectrum(kFftSize);
    AnalyserModel model;
    const std::vector<float>* analyses[] = {&first, &second};
    for (const std::vector<float>* samples : analyses) {
        spectrum.analyse(samples->data());
        model.analyse(*samples, 0.8);
        EXPECT_EQ(peakBin(spectrum), static_cast<int>(std::lround(sine.bin)));
        for (int k = 0; k < spectrum.getBinCount(); ++k) {
            ASSERT_NEAR(spectrum.getByte(k), model.byteOf(k), 1) << "bin " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sines, SoundAnalyserSineTest,
                         testing::Values(SineCase{10, 1.0}, SineCase{100.3, 0.1},
                                         SineCase{300.0, 0.01}, SineCase{511.8, 0.5}));

TEST(SoundAnalyserTest, SilenceIsZeroAndTheWaveformBytesCentreOn128) {
    ofSoundAnalyser spectrum(kFftSize);
    const std::vector<float> silence(kFftSize, 0.f);
    spectrum.analyse(silence.data());
    for (int k = 0; k < spectrum.getBinCount(); ++k) ASSERT_EQ(spectrum.getByte(k), 0);
    EXPECT_EQ(spectrum.getLevel(3), 0.f);
    // floor(128 (1 + x)), clamped.
    EXPECT_EQ(ofSoundWaveformByte(0.f), 128);
    EXPECT_EQ(ofSoundWaveformByte(-1.f), 0);
    EXPECT_EQ(ofSoundWaveformByte(1.f), 255);
    EXPECT_EQ(ofSoundWaveformByte(0.5f), 192);
    EXPECT_EQ(ofSoundWaveformByte(-0.25f), 96);
}

// With no smoothing each analysis stands alone: a loud sine then silence leaves nothing.
TEST(SoundAnalyserTest, SmoothingZeroForgetsThePreviousAnalysis) {
    ofSoundAnalyser spectrum(kFftSize);
    spectrum.setSmoothing(0);
    const std::vector<float> loud = soundFiles::sine(1000, 1, kFftSize, 1, OF_SOUND_SAMPLE_RATE);
    const std::vector<float> silence(kFftSize, 0.f);
    spectrum.analyse(loud.data());
    EXPECT_EQ(spectrum.getByte(peakBin(spectrum)), 255);
    spectrum.analyse(silence.data());
    EXPECT_EQ(spectrum.getByte(46), 0);
}

}  // namespace
