#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "BuiltPrograms.h"
#include "ChildProgram.h"
#include "TemporaryDataFolder.h"
#include "graphics/ofImageDecoder.h"
#include "graphics/ofImageEncoder.h"

namespace {

// A waterRender run whose outputs are checked: "@" in an argument stands for the test's
// folder. `made` lists files the run must have made, `said` a part of what it must say and
// `notSaid` what it must not.
struct OutputCase {
    const char* label;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> made;
    const char* said;
    const char* notSaid;
};

void PrintTo(const OutputCase& outputCase, std::ostream* out) {
    *out << outputCase.label;
}

std::string inFolder(const std::string& text, const std::string& folder) {
    return text[0] == '@' ? folder + text.substr(1) : text;
}

class RecordingOutputs : public testing::TestWithParam<OutputCase> {};

TEST_P(RecordingOutputs, AreMadeOrRefusedWithTheTrueReason) {
    TemporaryDataFolder folder("recording-outputs");
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments) {
        arguments.push_back(inFolder(argument, folder.path()));
    }
    ChildProgram render(builtProgram("waterRender"), {}, arguments);
    ASSERT_TRUE(render.waitForEnd(120));
    ASSERT_TRUE(WIFEXITED(render.waitStatus()));
    const std::string said = render.standardError();
    EXPECT_EQ(WEXITSTATUS(render.waitStatus()), GetParam().status) << said;
    EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
    EXPECT_EQ(said.find(GetParam().notSaid), std::string::npos) << said;
    for (const std::string& file : GetParam().made) {
        EXPECT_TRUE(std::filesystem::exists(inFolder(file, folder.path()))) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingOutputs,
    testing::Values(
        // A folder that is not there is refused before the run, in one line said once.
        OutputCase{"MissingBounceFolder",
                   {"--frames", "2", "--size", "64x48", "--bounce-every", "1", "--bounce-dir",
                    "@missing/maps"},
                   1,
                   {},
                   "cannot write into ",
                   "frame 1 of"},
        // A window too small for a video is the window's fault, not --video-scale's.
        OutputCase{"VideoOfATinyWindow",
                   {"--frames", "1", "--size", "1x1", "--video", "@run.mp4"},
                   2,
                   {},
                   "the window (1x1) is too small for a video",
                   "--video-scale"},
        // 50000 frames of 1/60 s are 833 s, longer than a GIF delay holds.
        OutputCase{
            "GifDelayBeyondTheFormat",
            {"--frames", "1", "--size", "64x48", "--gif", "@run.gif", "--gif-every", "50000"},
            2,
            {},
            "a GIF shows a frame for at most 655.35 s",
            "frame 1 of"}),
    [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.label); });

// A photo's kind of colours: a smooth blue-to-tan gradient under a faint grain.
std::vector<unsigned char> photoLikePicture(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    const int from[3] = {40, 70, 160}, to[3] = {210, 180, 140};
    std::uint32_t grain = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double along =
                (static_cast<double>(x) / width + static_cast<double>(y) / height) / 2;
            unsigned char* pixel = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                grain = grain * 1664525u + 1013904223u;
                const int noise = static_cast<int>(grain >> 29) - 4;  // -4 to 3
                pixel[c] = static_cast<unsigned char>(
                    std::lround(from[c] + (to[c] - from[c]) * along) + noise);
            }
            pixel[3] = 255;
        }
    }
    return rgba;
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The GIF's frame against the PNG of the same frame. A fixed 6 x 7 x 6 colour cube without
// dithering bands such a gradient into 25 dB; a palette made for the frame, dithered,
// gives about 40 dB. 35 dB lies well clear of both: no cube passes it, and a real
// quantizer on these few colours has room to spare.
TEST(RecordingGif, APhotoKeepsItsColours) {
    TemporaryDataFolder folder("recording-gif");
    constexpr int kWidth = 320, kHeight = 240;
    std::string reason;
    const std::vector<unsigned char> photo = photoLikePicture(kWidth, kHeight);
    ASSERT_TRUE(
        ofWriteImageFile(folder.path() + "photo.png", photo.data(), kWidth, kHeight, reason))
        << reason;
    ChildProgram render(
        builtProgram("waterRender"), {},
        {"--picture", folder.path() + "photo.png", "--size", "320x240", "--frames", "1", "--out",
         folder.path() + "frame.png", "--gif", folder.path() + "run.gif"});
    ASSERT_TRUE(render.waitForEnd(120));
    ASSERT_EQ(render.waitStatus(), 0) << render.standardError();
    std::ifstream file(folder.path() + "frame.png", std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                           std::istreambuf_iterator<char>()};
    ofDecodedImage frame;
    ASSERT_TRUE(
        ofDecodeImage(bytes.data(), bytes.size(), "frame.png", ofDecodeLimits(), frame, reason))
        << reason;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(
        DGifOpenFileName((folder.path() + "run.gif").c_str(), &error));
    ASSERT_TRUE(gif);
    ASSERT_EQ(DGifSlurp(gif.get()), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 1);
    const SavedImage& shown = gif->SavedImages[0];
    const ColorMapObject* palette =
        shown.ImageDesc.ColorMap != nullptr ? shown.ImageDesc.ColorMap : gif->SColorMap;
    ASSERT_NE(palette, nullptr);
    double squares = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const GifColorType& colour = palette->Colors[shown.RasterBits[i]];
        const int channels[3] = {colour.Red, colour.Green, colour.Blue};
        for (int c = 0; c < 3; ++c) {
            const double difference = channels[c] - frame.rgba[static_cast<size_t>(i) * 4 + c];
            squares += difference * difference;
        }
    }
    const double psnr = 10 * std::log10(255.0 * 255.0 / (squares / (kWidth * kHeight * 3)));
    EXPECT_GE(psnr, 35.0);
    RecordProperty("psnr", std::to_string(psnr));
}

}  // namespace
