#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BuiltPrograms.h"
#include "VideoClips.h"
#include "ofImageDecoder.h"

namespace {

using videoclips::Kind;

constexpr int kFrames = 16;
constexpr int kClipFrames = 6;
// The window's pixels that show the picture untouched: below the help text (which ends
// above row 24) and beyond where the ripple from the brush at the origin can have spread
// after every frame (radius 5, one texel per update, the start-up update included).
constexpr double kRippleReach = 5.5 + kFrames + 2;

struct RecordedRun {
    int status = -1;
    std::vector<std::vector<unsigned char>> frames;  // each window, 8-bit RGBA
    int width = 0;
};

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RecordedRun runWaterRender(const std::string& folder, const std::string& arguments) {
    RecordedRun run;
    const std::string out = folder + "/out-" + std::to_string(std::rand());
    mkdir(out.c_str(), 0755);
    const std::string command = builtProgram("waterRender") + " --frames " +
                                std::to_string(kFrames) + " --every 1 --frames-dir " + out + " " +
                                arguments + " 2>/dev/null >/dev/null";
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    for (int frame = 0; frame < kFrames && run.status == 0; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05d.png", frame);
        const std::vector<unsigned char> png = fileBytes(out + name);
        ofDecodedImage image;
        std::string reason;
        EXPECT_TRUE(ofDecodeImage(png.data(), png.size(), name, {}, image, reason)) << reason;
        run.frames.push_back(image.rgba);
        run.width = image.width;
    }
    return run;
}

struct VideoCase {
    const char* name;
    Kind kind;
    int framesPerSecond;
    // Window pixels per picture pixel: 1 unfitted, 10 when the 64 x 48 clip covers the
    // 640 x 480 window.
    int scale;
    const char* options;
    // H.264 at its best quality keeps flat colours within 10 levels inside a quadrant;
    // PNG frames reach the window exactly, and magnified by the linear filter a flat
    // quadrant's inside stays its colour but for the filter's rounding.
    int tolerance;
};

void PrintTo(const VideoCase& c, std::ostream* out) {
    *out << c.name;
}

class WaterRenderOverVideo : public testing::TestWithParam<VideoCase> {
protected:
    void SetUp() override {
        folder = testing::TempDir() + "waterRender-video-" + std::to_string(getpid());
        mkdir(folder.c_str(), 0755);
    }
    std::string folder;
};

// Which clip frame the untouched part of the window shows, or -1 when it is none of them
// within the tolerance. Quadrant edges (where 4:2:0 chroma blends) are left out.
int shownClipFrame(const std::vector<unsigned char>& window, int windowWidth, const VideoCase& c) {
    int best = -1, bestDifference = 256;
    for (int k = 0; k < kClipFrames; ++k) {
        const std::vector<unsigned char> frame = videoclips::frame(k);
        int largest = 0;
        for (int y = 26 * c.scale; y < videoclips::kHeight * c.scale; ++y) {
            for (int x = 0; x < videoclips::kWidth * c.scale; ++x) {
                const int px = x / c.scale, py = y / c.scale;
                if (std::hypot(x, y) < kRippleReach * c.scale || std::abs(px * 2 + 1 - 64) < 6 ||
                    std::abs(py * 2 + 1 - 48) < 6 ||
                    (c.scale > 1 && (x % c.scale == 0 || y % c.scale == 0))) {
                    continue;
                }
                for (int ch = 0; ch < 3; ++ch) {
                    const int got = window[(static_cast<size_t>(y) * windowWidth + x) * 4 + ch];
                    const int want =
                        frame[(static_cast<size_t>(py) * videoclips::kWidth + px) * 4 + ch];
                    largest = std::max(largest, std::abs(got - want));
                }
            }
        }
        if (largest < bestDifference) {
            bestDifference = largest;
            best = k;
        }
    }
    return bestDifference <= c.tolerance ? best : -1;
}

// The start-up update sees the fixed clock at 0 and frame f's update at (f + 1) / 60 s, so
// frame f holds the clip frame of that time; the run is the same, byte for byte, every time.
TEST_P(WaterRenderOverVideo, EachFrameShowsTheClipFrameOfItsTimeUnderTheWaterTheSameEveryRun) {
    const VideoCase c = GetParam();
    std::string clip, reason;
    ASSERT_TRUE(videoclips::write(c.kind, folder, kClipFrames, c.framesPerSecond, clip, reason))
        << reason;
    const std::string arguments =
        std::string("--picture '") + folder + "/" + clip + "' " + c.options;
    const RecordedRun first = runWaterRender(folder, arguments);
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(first.frames.size(), static_cast<size_t>(kFrames));
    for (int frame = 0; frame < kFrames; ++frame) {
        const int due = static_cast<int>(std::floor((frame + 1) * c.framesPerSecond / 60.0 + 1e-9));
        EXPECT_EQ(shownClipFrame(first.frames[frame], first.width, c), due % kClipFrames)
            << "frame " << frame;
    }
    const RecordedRun second = runWaterRender(folder, arguments);
    ASSERT_EQ(second.status, 0);
    EXPECT_TRUE(second.frames == first.frames) << "a second run differs";
}

INSTANTIATE_TEST_SUITE_P(
    Clips, WaterRenderOverVideo,
    testing::Values(VideoCase{"PngSequence", Kind::pngSequence, 25, 1, "", 0},
                    VideoCase{"Mp4", Kind::mp4, 30, 1, "", 24},
                    VideoCase{"Mp4CoversTheWindow", Kind::mp4, 30, 10, "--fit cover", 24},
                    VideoCase{"GifCoversTheWindow", Kind::gif, 25, 10, "--fit cover", 1}),
    [](const testing::TestParamInfo<VideoCase>& info) { return std::string(info.param.name); });

TEST(WaterRenderOverVideoInput, ABadVideoIsOneLineAndStatusTwoBeforeAnyFrame) {
    const std::string folder =
        testing::TempDir() + "waterRender-badvideo-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0755);
    {
        std::ofstream text(folder + "/text.mp4");
        text << "not a video at all\n";
    }
    const std::string errors = folder + "/errors.txt";
    const std::string command = builtProgram("waterRender") + " --frames 2 --out " + folder +
                                "/window.png --picture " + folder + "/text.mp4 2>" + errors;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::vector<unsigned char> said = fileBytes(errors);
    const std::string text(said.begin(), said.end());
    EXPECT_EQ(text, "waterRender: --picture " + folder +
                        "/text.mp4: not a video FFmpeg reads (Invalid data found when processing "
                        "input)\n");
    struct stat fileStatus {};
    EXPECT_NE(stat((folder + "/window.png").c_str(), &fileStatus), 0) << "nothing is written";
}

}  // namespace
