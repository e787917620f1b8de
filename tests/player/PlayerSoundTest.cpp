#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "PlayerTestSupport.h"
#include "SoundFiles.h"
#include "ofSoundInput.h"

namespace {

constexpr int kRate = OF_SOUND_SAMPLE_RATE;
// The recording's fixed clock runs at 60 frames a second: 735 samples a frame.
constexpr long long kFrameSamples = kRate / 60;

// Noise from a fixed linear congruential sequence, -0.9 to 0.9: no stretch of 256 samples
// repeats, so a row of samples tells where in the file it was taken.
std::vector<float> noise(int frames, int channels, uint32_t seed) {
    std::vector<float> samples;
    uint32_t state = seed;
    for (int n = 0; n < frames * channels; ++n) {
        state = state * 1664525u + 1013904223u;
        samples.push_back(static_cast<float>((state >> 8) % 18001) / 10000.f - 0.9f);
    }
    return soundFiles::quantized(samples);
}

// The frame `end` at which the row equals the model's row for the samples before it,
// searched over the file, or -1 when none matches.
long long positionOf(const std::function<bool(long long end)>& matches, long long frames) {
    for (long long end = 0; end <= frames; ++end) {
        if (matches(end)) return end;
    }
    return -1;
}

// One row of the window (8-bit RGBA, top row first).
std::vector<unsigned char> rowOf(const std::vector<unsigned char>& pixels, int windowWidth, int y,
                                 int width, int channel) {
    std::vector<unsigned char> row;
    for (int x = 0; x < width; ++x) {
        row.push_back(pixels[static_cast<size_t>((y * windowWidth + x) * 4 + channel)]);
    }
    return row;
}

using PlayerSoundTest = PlayerRunTest;

// Shadertoy's music input: row 1 of its texture is getByteTimeDomainData of the newest
// 1024 samples (the first 512 of them), floor(128 (1 + s)), exactly; the rows of
// successive frames lie one frame's samples apart, as the fixed clock says.
TEST_F(PlayerSoundTest, ShadertoyWaveformRowIsTheFilesSamplesOnTheFixedClock) {
    const std::vector<float> file = noise(kRate, 1, 7);
    ASSERT_TRUE(soundFiles::writeWav(folder.path("noise.wav"), file, 1, kRate));
    const std::string program = folder.write("music.json", R"({"Shader": {"renderpass": [
      {"type": "image", "name": "Image", "outputs": [{"id": "4dfGRr", "channel": 0}],
       "inputs": [{"id": "4sXGR8", "channel": 0, "type": "music", "src": "/media/a/song.mp3"}],
       "code": "void mainImage(out vec4 c, in vec2 p) { c = vec4(texture(iChannel0, vec2(p.x / 512.0, 0.75)).x, 0.0, 0.0, 1.0); }"}
    ]}})");
    const auto modelRow = [&](long long end) {
        std::vector<unsigned char> row;
        for (long long n = end - 1024; n < end - 512; ++n) {
            const float sample = n < 0 ? 0.f : file[static_cast<size_t>(n)];
            row.push_back(static_cast<unsigned char>(
                std::clamp(std::floor(128.f * (1.f + sample)), 0.f, 255.f)));
        }
        return row;
    };
    std::vector<long long> positions;
    run({program, "--size", "512x1", "--audio", folder.path("noise.wav")},
        PlayerApp::Mode::Recording, 5, [&](int, PlayerApp& app) {
            ASSERT_TRUE(app.runsTheFile());
            const std::vector<unsigned char> row =
                rowOf(readWindow(), window().getWidth(), 0, 512, 0);
            positions.push_back(
                positionOf([&](long long end) { return modelRow(end) == row; }, kRate / 2));
            // Before frame 512 the row is silence alone, which proves nothing.
            ASSERT_GT(positions.back(), 512) << "no place in the file has this row";
        });
    ASSERT_EQ(positions.size(), 5u);
    for (size_t k = 1; k < positions.size(); ++k) {
        EXPECT_EQ(positions[k] - positions[k - 1], kFrameSamples) << "frame " << k;
    }
}

// A sine at the centre of bin 40 of a 1024-sample analysis (1722.7 Hz): under the
// AnalyserNode's Blackman window (0.42 - 0.5 cos + 0.08 cos 2x) its magnitude over N is
// A/2 times 0.42 in bin 40, 0.25 in bins 39 and 41, 0.04 in bins 38 and 42 and nothing
// elsewhere. After 60 frames the smoothing (0.8 a frame) has settled to within 1e-6;
// the bytes are floor(255 / 70 (dB + 100)), none of them near a whole byte.
TEST_F(PlayerSoundTest, ShadertoySpectrumRowIsTheSinesWindowedBins) {
    constexpr double kAmplitude = 0.01;
    const double frequency = 40.0 * kRate / 1024;
    ASSERT_TRUE(soundFiles::writeWav(folder.path("sine.wav"),
                                     soundFiles::sine(frequency, kAmplitude, kRate, 2, kRate), 2,
                                     kRate));
    const std::string program = folder.write("spectrum.json", R"({"Shader": {"renderpass": [
      {"type": "image", "name": "Image", "outputs": [{"id": "4dfGRr", "channel": 0}],
       "inputs": [{"id": "4sXGR8", "channel": 0, "type": "mic"}],
       "code": "void mainImage(out vec4 c, in vec2 p) { c = vec4(texture(iChannel0, vec2(p.x / 512.0, 0.25)).x, 0.0, 0.0, 1.0); }"}
    ]}})");
    const auto byteOf = [&](double weight) {
        const double decibels = 20 * std::log10(kAmplitude / 2 * weight);
        return static_cast<int>(std::floor(255.0 / 70.0 * (decibels + 100)));
    };
    std::vector<int> expected(512, 0);
    expected[40] = byteOf(0.42);
    expected[39] = expected[41] = byteOf(0.25);
    expected[38] = expected[42] = byteOf(0.04);
    run({program, "--size", "512x1", "--audio", folder.path("sine.wav")},
        PlayerApp::Mode::Recording, 60, [&](int frame, PlayerApp&) {
            if (frame < 59) return;
            const std::vector<unsigned char> row =
                rowOf(readWindow(), window().getWidth(), 0, 512, 0);
            for (int k = 0; k < 512; ++k) {
                EXPECT_EQ(row[static_cast<size_t>(k)], expected[static_cast<size_t>(k)])
                    << "bin " << k;
            }
        });
}

// ISF's audio input: one row per channel (channel 0 at y = 0, the bottom of the window),
// MAX samples wide, 0.5 + s / 2 in 32-bit float, which the 8-bit window rounds: within one
// level of the model's rounding (the GL may round a value on a half either way).
TEST_F(PlayerSoundTest, IsfAudioRowsAreEachChannelsSamples) {
    const std::vector<float> file = noise(kRate, 2, 11);
    ASSERT_TRUE(soundFiles::writeWav(folder.path("stereo.wav"), file, 2, kRate));
    const std::string program = folder.write("wave.fs", R"(/*{
    "ISFVSN": "2",
    "INPUTS": [{"NAME": "wave", "TYPE": "audio", "MAX": 256},
               {"NAME": "spectrum", "TYPE": "audioFFT", "MAX": 64}]
}*/
void main() {
    gl_FragColor = vec4(IMG_PIXEL(wave, gl_FragCoord.xy).r, IMG_SIZE(wave).y / 255.0,
                        IMG_SIZE(spectrum).x / 255.0, 1.0);
}
)");
    const auto rowMatches = [&](const std::vector<unsigned char>& row, int channel, long long end) {
        for (int x = 0; x < 256; ++x) {
            const long long n = end - 256 + x;
            const float sample = n < 0 ? 0.f : file[static_cast<size_t>(n * 2 + channel)];
            if (std::abs(row[static_cast<size_t>(x)] -
                         std::lround((0.5f + 0.5f * sample) * 255.f)) > 1)
                return false;
        }
        return true;
    };
    run({program, "--size", "256x2", "--audio", folder.path("stereo.wav")},
        PlayerApp::Mode::Recording, 2, [&](int, PlayerApp&) {
            const std::vector<unsigned char> pixels = readWindow();
            const int width = window().getWidth();
            // The window's top row is y = 1: channel 1.
            const std::vector<unsigned char> right = rowOf(pixels, width, 0, 256, 0);
            const std::vector<unsigned char> left = rowOf(pixels, width, 1, 256, 0);
            const long long end =
                positionOf([&](long long at) { return rowMatches(left, 0, at); }, kRate / 2);
            ASSERT_GE(end, 256) << "no place in the file has the left channel's row";
            EXPECT_TRUE(rowMatches(right, 1, end));
            EXPECT_EQ(pixels[1], 2) << "one row per channel";
            EXPECT_EQ(pixels[2], 64) << "MAX bins";
        });
}

}  // namespace
