#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SoundFiles.h"
#include "TemporaryDataFolder.h"
#include "ofSoundAnalyser.h"
#include "ofSoundFileWriter.h"
#include "ofSoundInput.h"

namespace {

constexpr int kRate = OF_SOUND_SAMPLE_RATE;
constexpr int kWindow = 512;

class SoundInputTest : public testing::Test {
protected:
    SoundInputTest() : folder("sound-files") {}

    // One second of stereo: a sine in the left channel and a quieter, faster one in the
    // right, so a channel read from the wrong place shows.
    std::vector<float> writeStereo(const std::string& name) {
        std::vector<float> samples;
        const std::vector<float> left = soundFiles::sine(441, 0.8, kRate, 1, kRate);
        const std::vector<float> right = soundFiles::sine(1234, 0.3, kRate, 1, kRate);
        for (int n = 0; n < kRate; ++n) {
            samples.push_back(left[static_cast<size_t>(n)]);
            samples.push_back(right[static_cast<size_t>(n)]);
        }
        EXPECT_TRUE(soundFiles::writeWav(folder.path() + "/" + name, samples, 2, kRate));
        return soundFiles::quantized(samples);
    }

    TemporaryDataFolder folder;
};

// The samples a file holds before frame `end`, of one channel, the file repeating.
std::vector<float> expectedWindow(const std::vector<float>& file, int channels, int channel,
                                  long long end, int count) {
    const long long frames = static_cast<long long>(file.size()) / channels;
    std::vector<float> window;
    for (long long frame = end - count; frame < end; ++frame) {
        window.push_back(
            frame < 0 ? 0.f : file[static_cast<size_t>((frame % frames) * channels + channel)]);
    }
    return window;
}

// Times going forward, back to the start (the file starts over) and past its end (it
// repeats): each time the window is the file's own samples, exactly, since 16-bit samples at
// the kit's rate need no resampling.
TEST_F(SoundInputTest, WindowIsTheFilesSamplesAtTheGivenTime) {
    const std::vector<float> file = writeStereo("tones.wav");
    ofSoundInput input;
    ASSERT_TRUE(input.open("tones.wav")) << input.getError();
    EXPECT_FALSE(input.isLive());
    EXPECT_EQ(input.getChannelCount(), 2);
    for (const double seconds : {0.005, 0.1, 0.5, 0.25, 0.0, 1.3, 2.05}) {
        input.update(seconds);
        const long long end = std::llround(seconds * kRate);
        EXPECT_EQ(input.getPosition(), end);
        for (int channel = 0; channel < 2; ++channel) {
            std::vector<float> window(kWindow);
            input.getSamples(channel, kWindow, window.data());
            ASSERT_EQ(window, expectedWindow(file, 2, channel, end, kWindow))
                << "at " << seconds << " s, channel " << channel;
        }
    }
}

TEST_F(SoundInputTest, MonoIsTheChannelsMean) {
    const std::vector<float> file = writeStereo("tones.wav");
    ofSoundInput input;
    ASSERT_TRUE(input.open("tones.wav")) << input.getError();
    input.update(0.2);
    std::vector<float> mono(kWindow);
    input.getSamples(-1, kWindow, mono.data());
    const std::vector<float> left = expectedWindow(file, 2, 0, input.getPosition(), kWindow);
    const std::vector<float> right = expectedWindow(file, 2, 1, input.getPosition(), kWindow);
    for (int k = 0; k < kWindow; ++k) {
        ASSERT_FLOAT_EQ(mono[static_cast<size_t>(k)],
                        (left[static_cast<size_t>(k)] + right[static_cast<size_t>(k)]) / 2);
    }
}

// A 48 kHz file comes at the kit's rate: a 1 kHz tone peaks in bin 1000 / (44100 / 2048),
// 46.4, so 46.
TEST_F(SoundInputTest, OtherRatesAreResampledToTheKitsRate) {
    const std::vector<float> tone = soundFiles::sine(1000, 0.5, 48000, 1, 48000);
    ASSERT_TRUE(soundFiles::writeWav(folder.path() + "/tone48k.wav", tone, 1, 48000));
    ofSoundInput input;
    ASSERT_TRUE(input.open("tone48k.wav")) << input.getError();
    input.update(0.5);
    ofSoundAnalyser spectrum(2048);
    std::vector<float> samples(2048);
    input.getSamples(0, 2048, samples.data());
    spectrum.analyse(samples.data());
    int peak = 0;
    for (int k = 1; k < spectrum.getBinCount(); ++k) {
        if (spectrum.getDecibels(k) > spectrum.getDecibels(peak)) peak = k;
    }
    EXPECT_EQ(peak, 46);
}

TEST_F(SoundInputTest, WhatCannotBeReadIsRefusedWithAReason) {
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        {"missing.wav", "no such file"},
        {"words.wav", "not a sound FFmpeg reads"},
    };
    folder.write("words.wav", {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'});
    for (const auto& refused : cases) {
        ofSoundInput input;
        EXPECT_FALSE(input.open(refused.name));
        EXPECT_FALSE(input.isOpen());
        EXPECT_NE(input.getError().find(refused.reason), std::string::npos) << input.getError();
    }
}

TEST(SoundInputNamesTest, DevicesByTheirPrefix) {
    EXPECT_TRUE(ofSoundInput::isDeviceName("alsa:default"));
    EXPECT_TRUE(ofSoundInput::isDeviceName("pulse:default"));
    EXPECT_TRUE(ofSoundInput::isDeviceName("jack:kelvra"));
    EXPECT_FALSE(ofSoundInput::isDeviceName("music.wav"));
    EXPECT_FALSE(ofSoundInput::isDeviceName("clip.mp4"));
}

// What the writer puts in a WAV file reads back, chunk by chunk, as the samples given.
TEST_F(SoundInputTest, WrittenWavHoldsTheSamples) {
    const std::vector<float> samples =
        soundFiles::quantized(soundFiles::sine(440, 0.9, 3000, 2, kRate));
    const std::string path = folder.path() + "/out.wav";
    ofSoundFileWriter writer;
    std::string reason;
    ASSERT_TRUE(writer.open(path, kRate, 2, reason)) << reason;
    ASSERT_TRUE(writer.write(samples.data(), 1000, reason)) << reason;
    ASSERT_TRUE(writer.write(samples.data() + 2000, 2000, reason)) << reason;
    ASSERT_TRUE(writer.close(reason)) << reason;
    std::vector<float> read;
    int channels = 0, rate = 0;
    ASSERT_TRUE(soundFiles::readWav(path, read, channels, rate));
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, kRate);
    EXPECT_EQ(read, samples);
}

}  // namespace
