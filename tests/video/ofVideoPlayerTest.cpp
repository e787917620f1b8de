#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "TemporaryDataFolder.h"
#include "VideoClips.h"
#include "detail/ofTimeHooks.h"
#include "ofMain.h"
#include "ofVideoInput.h"
#include "ofVideoPlayer.h"

namespace {

using videoclips::Kind;

// Flat quadrants through H.264 or VP9 at their best quality with 4:2:0 and limited-range
// BT.601 come back within some levels inside the quadrants (libx264 measures 10 on
// saturated colours); the frames of a clip differ by 255 in some channel, so 24 still
// tells every frame from its neighbours while a channel or a row out of place shows. PNG frames and
// GIF frames of palette colours are lossless: exact.
int toleranceFor(Kind kind) {
    return kind == Kind::pngSequence || kind == Kind::gif ? 0 : 24;
}

std::vector<unsigned char> textureBytes(const ofTexture& texture) {
    const std::vector<float> texels = readTexels(texture);
    std::vector<unsigned char> bytes(texels.size());
    for (size_t i = 0; i < texels.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(std::lround(texels[i] * 255.f));
    }
    return bytes;
}

// The kit's clock, stepped by the test.
class VideoPlayerTest : public testing::Test {
protected:
    VideoPlayerTest() : folder("video-clips") { headlessWindow(); }
    void SetUp() override {
        resetKitState();
        kitDetail::setClock([this] { return now; });
        ofResetElapsedTimeCounter();
    }
    void TearDown() override {
        kitDetail::setClock({});
        resetKitState();
    }

    std::string make(Kind kind, int frames, int framesPerSecond) {
        std::string name, reason;
        EXPECT_TRUE(videoclips::write(kind, folder.path(), frames, framesPerSecond, name, reason))
            << reason;
        return name;
    }
    // Steps the clock, updates, and gives the shown frame's number (-1: none matches).
    int step(ofVideoPlayer& player, double seconds, int frames, int tolerance) {
        now += seconds;
        player.update();
        const int shown =
            videoclips::nearestFrame(textureBytes(player.getTexture()), frames, lastDifference);
        return lastDifference <= tolerance ? shown : -1;
    }

    TemporaryDataFolder folder;
    double now = 0;
    // How far the shown frame was from the nearest clip frame at the last step.
    int lastDifference = 0;
};

struct ClipCase {
    const char* name;
    Kind kind;
    int framesPerSecond;
};

void PrintTo(const ClipCase& c, std::ostream* out) {
    *out << c.name;
}

class ClipTest : public VideoPlayerTest, public testing::WithParamInterface<ClipCase> {};

// The clock steps half a frame at a time, so each frame is due for exactly two updates,
// and the clip loops twice over: frame (u / 2) mod n at update u, the first at once.
TEST_P(ClipTest, EachUpdateShowsTheFrameForItsTimeAndTheClipLoops) {
    const ClipCase c = GetParam();
    const int frames = 5;
    const std::string name = make(c.kind, frames, c.framesPerSecond);
    ofVideoPlayer player;
    ASSERT_TRUE(player.load(name)) << player.getError();
    EXPECT_EQ(player.getWidth(), videoclips::kWidth);
    EXPECT_EQ(player.getHeight(), videoclips::kHeight);
    player.play();
    const double halfFrame = 0.5 / c.framesPerSecond;
    for (int update = 0; update < 4 * frames + 3; ++update) {
        const int shown = step(player, update == 0 ? 0 : halfFrame, frames, toleranceFor(c.kind));
        EXPECT_EQ(shown, (update / 2) % frames)
            << "update " << update << ", off by " << lastDifference;
        EXPECT_EQ(player.isFrameNew(), update % 2 == 0) << "update " << update;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ClipTest,
    testing::Values(ClipCase{"PngSequence", Kind::pngSequence, 25},
                    ClipCase{"AnimatedGif", Kind::gif, 25}, ClipCase{"Mp4", Kind::mp4, 30},
                    ClipCase{"Matroska", Kind::mkv, 30}, ClipCase{"WebM", Kind::webm, 30}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST_F(VideoPlayerTest, PauseSpeedPositionAndNoLoopingFollowTheClock) {
    const int frames = 6;
    const std::string name = make(Kind::pngSequence, frames, 25);
    ofVideoPlayer player;
    ASSERT_TRUE(player.load(name)) << player.getError();
    const double frameLength = 1.0 / 25;
    EXPECT_EQ(step(player, 0, frames, 0), 0) << "a loaded video shows its first frame";
    EXPECT_EQ(step(player, frameLength, frames, 0), 0) << "and stays there until played";
    player.play();
    EXPECT_EQ(step(player, frameLength, frames, 0), 1);
    player.setPaused(true);
    EXPECT_EQ(step(player, 3 * frameLength, frames, 0), 1);
    EXPECT_FALSE(player.isFrameNew());
    player.setPaused(false);
    player.setSpeed(2);
    EXPECT_EQ(step(player, frameLength, frames, 0), 3) << "frame 2 is passed over by time";
    player.setSpeed(1);
    player.setPosition(0.5f);
    EXPECT_EQ(step(player, 0, frames, 0), 3);
    EXPECT_NEAR(player.getPosition(), 0.5f, 1e-3f);
    player.setPosition(0.f);
    player.setLoopState(OF_LOOP_NONE);
    EXPECT_EQ(step(player, 0, frames, 0), 0);
    for (int update = 0; update < 2 * frames; ++update) step(player, frameLength, frames, 0);
    EXPECT_EQ(step(player, frameLength, frames, 0), frames - 1) << "the end holds its last frame";
}

TEST_F(VideoPlayerTest, AFileThatBreaksPartWayKeepsItsLastGoodFrameAndSaysSoOnce) {
    const int frames = 6;
    const std::string name = make(Kind::pngSequence, frames, 25);
    folder.write("frame-0004.png", std::vector<unsigned char>(300, 0x5a));
    std::vector<std::string> warnings;
    ofSetLogSink([&](ofLogLevel level, const std::string& text) {
        if (level >= OF_LOG_WARNING) warnings.push_back(text);
    });
    ofVideoPlayer player;
    ASSERT_TRUE(player.load(name)) << player.getError();
    player.play();
    std::vector<int> shown;
    for (int update = 0; update < 12; ++update) {
        shown.push_back(step(player, update == 0 ? 0 : 1.0 / 25, frames, 0));
    }
    ofSetLogSink({});
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("keeping its last good frame"), std::string::npos) << warnings[0];
}

// A WAV header and a few silent samples: a file FFmpeg reads, without a video stream.
std::vector<unsigned char> silentWave() {
    const unsigned char header[] = {'R', 'I', 'F',  'F',  36 + 64, 0,   0,    0,    'W', 'A', 'V',
                                    'E', 'f', 'm',  't',  ' ',     16,  0,    0,    0,   1,   0,
                                    1,   0,   0x40, 0x1f, 0,       0,   0x80, 0x3e, 0,   0,   2,
                                    0,   16,  0,    'd',  'a',     't', 'a',  64,   0,   0,   0};
    std::vector<unsigned char> bytes(std::begin(header), std::end(header));
    bytes.resize(bytes.size() + 64, 0);
    return bytes;
}

TEST_F(VideoPlayerTest, BadInputsAreRefusedInOneLineBeforeAnyGl) {
    const std::string clip = make(Kind::mkv, 4, 30);
    std::ifstream in(folder.path() + "/" + clip, std::ios::binary);
    std::vector<unsigned char> garbled((std::istreambuf_iterator<char>(in)), {});
    // The header stays; every frame's bytes turn to noise.
    for (size_t i = 400; i < garbled.size(); ++i) garbled[i] = static_cast<unsigned char>(i * 7);
    folder.write("garbled.mkv", garbled);
    folder.write("noise-01.png", garbled);
    folder.write("text.mp4", std::vector<unsigned char>(200, 'x'));
    folder.write("sound.mkv", silentWave());
    ASSERT_EQ(mkdir((folder.path() + "/folder.mp4").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((folder.path() + "/fifo.webm").c_str(), 0600), 0);
    struct BadInput {
        const char* name;
        const char* reason;
    };
    const BadInput inputs[] = {
        {"missing.mp4", "no such file"},
        {"text.mp4", "not a video FFmpeg reads"},
        {"sound.mkv", "no video stream"},
        {"garbled.mkv", "not a video FFmpeg reads"},
        {"noise-%02d.png", "no frame of its png video decodes"},
        {"folder.mp4", "not a video: a folder"},
        {"fifo.webm", "not a video: a FIFO"},
        {"missing-%03d.png", "no picture of the sequence"},
        {"/dev/video97", "no camera"},
    };
    for (const BadInput& input : inputs) {
        SCOPED_TRACE(input.name);
        int width = 0, height = 0;
        std::string reason;
        EXPECT_FALSE(ofProbeVideo(input.name, width, height, reason));
        EXPECT_NE(reason.find(input.reason), std::string::npos) << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
        if (ofIsCameraName(input.name)) continue;
        ofVideoPlayer player;
        EXPECT_FALSE(player.load(input.name));
        EXPECT_EQ(player.getError(), reason);
        EXPECT_FALSE(player.isLoaded());
    }
}

TEST(VideoNames, ContainersSequencesAndCamerasAreVideosAndStillPicturesAreNot) {
    for (const char* name :
         {"a.mp4", "B.MKV", "c.webm", "d.mov", "e.gif", "f-%04d.png", "/dev/video0"}) {
        EXPECT_TRUE(ofIsVideoName(name)) << name;
    }
    for (const char* name : {"fondo.jpg", "picture.png", "clip.mp4.txt", "/dev/videos"}) {
        EXPECT_FALSE(ofIsVideoName(name)) << name;
    }
}

// A sequence's name has one frame number, %d or %Nd, and writes a % as %%, as FFmpeg's
// sequences do; any other conversion makes it a plain file's name, never printf's format.
TEST(VideoNames, ASequenceIsOneFrameNumberAndAnyOtherPercentSignIsAPlainName) {
    for (const char* name : {"g-%d.png", "100%%-%3d.png", "%%%05d.png"}) {
        EXPECT_TRUE(ofIsVideoName(name)) << name;
    }
    for (const char* name : {"x%s%d.png", "a-%d-%d.png", "p%n.png", "q%d%.png", "h-%99d.png"}) {
        EXPECT_FALSE(ofIsVideoName(name)) << name;
    }
    EXPECT_TRUE(ofIsCameraName("/dev/video" + std::string(200000, '7')));
    EXPECT_FALSE(ofIsCameraName("/dev/video"));

    const std::string folder = testing::TempDir() + "sequence-names";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/100%-002.png") << "a picture's place";
    std::string url, reason;
    EXPECT_TRUE(ofVideoInputUrl(folder + "/100%%-%03d.png", url, reason)) << reason;
    EXPECT_FALSE(ofVideoInputUrl(folder + "/100%s%n%03d.png", url, reason));
    EXPECT_EQ(reason, "no such file");
    std::filesystem::remove_all(folder);
}

}  // namespace
