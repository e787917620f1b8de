#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "PlayerTestSupport.h"
#include "SoundFiles.h"
#include "ofSoundDecoder.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;
// 120 frames at 60 a second.
constexpr int kFrames = 120;
constexpr double kSeconds = 2.0;

// Every sample of the video's sound track, decoded at 44100 Hz; false when it has none.
bool decodeTrack(const std::string& video, std::vector<float>& samples, int& channels) {
    ofSoundDecoder decoder;
    std::string reason;
    if (!decoder.open(video, nullptr, kRate, reason)) return false;
    channels = decoder.getChannelCount();
    ofSoundDecoder::Result result;
    while ((result = decoder.next(samples, reason)) == ofSoundDecoder::Result::samples) {
    }
    return result == ofSoundDecoder::Result::end;
}

// The amplitude of the `frequency` component of one channel over frames [first, first +
// count), by a single-bin DFT: a pure tone of amplitude A gives A.
double toneAmplitude(const std::vector<float>& samples, int channels, int channel, double frequency,
                     int first, int count) {
    double re = 0, im = 0;
    for (int n = first; n < first + count; ++n) {
        const double value = samples[static_cast<size_t>(n * channels + channel)];
        re += value * std::cos(2 * kPi * frequency * n / kRate);
        im += value * std::sin(2 * kPi * frequency * n / kRate);
    }
    return 2 * std::hypot(re, im) / count;
}

std::string recordVideo(ScratchFolder& folder, const std::string& program,
                        std::vector<std::string> extra, const std::string& video) {
    std::vector<std::string> arguments = {
        program,   "--size",          "32x32", "--frames", std::to_string(kFrames),
        "--video", folder.path(video)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    ChildProgram player(EFFECT_PLAYER_PATH, {"DISPLAY"}, arguments);
    EXPECT_TRUE(player.waitForEnd(120));
    EXPECT_TRUE(WIFEXITED(player.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(player.waitStatus()), 0) << player.standardError();
    return folder.path(video);
}

struct VideoSoundCase {
    const char* container;
};

class PlayerVideoSoundTest : public testing::TestWithParam<VideoSoundCase> {
protected:
    ScratchFolder folder;
};

// The tones are whole numbers of cycles over the one second measured, so the bins see no
// leakage. AAC and Opus at 160 kbit/s keep a lone tone's level within a few percent; 10 %
// holds either, while a track out of step or of the wrong tone gives a small fraction.
TEST_P(PlayerVideoSoundTest, TheSoundPassIsTheVideosTrackInStepWithThePictures) {
    const std::string program = folder.write("tones.json", R"({"Shader": {"renderpass": [
      {"type": "image", "name": "Image", "outputs": [{"id": "4dfGRr", "channel": 0}],
       "code": "void mainImage(out vec4 c, in vec2 p) { c = vec4(0.25); }"},
      {"type": "sound", "name": "Sound", "outputs": [],
       "code": "vec2 mainSound(int samp, float time) { return 0.5 * vec2(sin(6.2831853 * 440.0 * time), time < 1.0 ? 0.0 : sin(6.2831853 * 880.0 * time)); }"}]}})");
    const std::string video =
        recordVideo(folder, program, {}, std::string("tones.") + GetParam().container);
    std::vector<float> samples;
    int channels = 0;
    ASSERT_TRUE(decodeTrack(video, samples, channels));
    ASSERT_EQ(channels, 2);
    const double frames = static_cast<double>(samples.size()) / channels;
    // The encoders round the track up to whole frames of their own (AAC: 1024 samples,
    // Opus: 960), which only ever adds the last one's rest.
    EXPECT_GE(frames, kSeconds * kRate - 1);
    EXPECT_LE(frames, kSeconds * kRate + 2048);
    const int half = kRate / 2;
    EXPECT_NEAR(toneAmplitude(samples, 2, 0, 440, half, kRate), 0.5, 0.05);
    EXPECT_LT(toneAmplitude(samples, 2, 0, 880, half, kRate), 0.05);
    // The right tone starts at 1 s, frame 60: the half second before it holds nothing of
    // it and the half second after all of it. A track late or early by a video frame (735
    // samples) would put 735 / 22050 of it, 0.017, on the wrong side.
    EXPECT_LT(toneAmplitude(samples, 2, 1, 880, half, half), 0.01);
    EXPECT_NEAR(toneAmplitude(samples, 2, 1, 880, kRate, half), 0.5, 0.05);
    EXPECT_LT(toneAmplitude(samples, 2, 1, 440, kRate, half), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Containers, PlayerVideoSoundTest,
                         testing::Values(VideoSoundCase{"mp4"}, VideoSoundCase{"webm"}),
                         [](const testing::TestParamInfo<VideoSoundCase>& info) {
                             return std::string(info.param.container);
                         });

// A program that hears a sound file puts what it hears into the video's track.
TEST(PlayerVideoSoundHeardTest, TheSoundAProgramHearsIsTheVideosTrack) {
    ScratchFolder folder;
    const std::vector<float> tone = soundFiles::sine(660, 0.5, 3 * kRate, 1, kRate);
    ASSERT_TRUE(soundFiles::writeWav(folder.path("tone.wav"), tone, 1, kRate));
    const std::string program = folder.write("hears.json", R"({"Shader": {"renderpass": [
      {"type": "image", "name": "Image", "outputs": [{"id": "4dfGRr", "channel": 0}],
       "inputs": [{"id": "4sXGR8", "channel": 0, "type": "music", "src": "/media/a/song.mp3"}],
       "code": "void mainImage(out vec4 c, in vec2 p) { c = texture(iChannel0, vec2(0.5, 0.75)); }"}]}})");
    const std::string video =
        recordVideo(folder, program, {"--audio", folder.path("tone.wav")}, "hears.mp4");
    std::vector<float> samples;
    int channels = 0;
    ASSERT_TRUE(decodeTrack(video, samples, channels));
    ASSERT_EQ(channels, 2);
    ASSERT_GE(samples.size(), 2u * 3 * kRate / 2);
    const int first = kRate / 2;
    EXPECT_NEAR(toneAmplitude(samples, 2, 0, 660, first, kRate), 0.5, 0.05);
    EXPECT_NEAR(toneAmplitude(samples, 2, 1, 660, first, kRate), 0.5, 0.05);
}

// Without a sound pass or a sound to hear, the video has no track, as before.
TEST(PlayerVideoSoundSilentTest, AProgramWithoutSoundGivesAVideoWithoutATrack) {
    ScratchFolder folder;
    const std::string program =
        folder.write("plain.glsl", "void mainImage(out vec4 c, in vec2 p) { c = vec4(0.5); }");
    const std::string video = recordVideo(folder, program, {}, "plain.mp4");
    std::vector<float> samples;
    int channels = 0;
    EXPECT_FALSE(decodeTrack(video, samples, channels));
}

}  // namespace
