#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "HeadlessGL.h"
#include "TemporaryDataFolder.h"
#include "TestPictures.h"
#include "ofImageDecoder.h"
#include "ofMain.h"
#include "ofxWater.h"

namespace {

using testPictures::Bytes;

int largestRectangleTexture() {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE, &largest);
    return largest;
}

Bytes smallPng() {
    return testPictures::makePng(testPictures::PngLayout::Rgb, 13, 9).file;
}

// Puts what stands for the picture at its path.
using PicturePlacer = std::function<void(const std::string& path)>;

struct RefusedCase {
    const char* label;
    // No function: no file at all.
    PicturePlacer place;
    // What the reason line must say, in the words a user would look for.
    std::vector<std::string> reasonMentions;
};

PicturePlacer fileOf(std::function<Bytes()> contents) {
    return [contents](const std::string& path) {
        const Bytes bytes = contents();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    };
}

PicturePlacer linkTo(const std::string& target) {
    return [target](const std::string& path) {
        ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    };
}

// Sparse, so it costs no disk space: only a reader that takes it whole pays for its size.
PicturePlacer sparseFileOf(off_t size) {
    return [size](const std::string& path) {
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(file, 0);
        EXPECT_EQ(::ftruncate(file, size), 0);
        ::close(file);
    };
}

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) {
    return out << c.label;
}

struct LogLine {
    ofLogLevel level;
    std::string text;
};

class WaterPictureFailure : public testing::TestWithParam<RefusedCase> {
protected:
    void SetUp() override {
        resetKitState();
        previousLevel = ofGetLogLevel();
        ofSetLogLevel(OF_LOG_VERBOSE);
        ofSetLogSink([this](ofLogLevel level, const std::string& text) {
            lines.push_back({level, text});
        });
    }
    void TearDown() override {
        ofSetLogSink({});
        ofSetLogLevel(previousLevel);
        resetKitState();
    }

    std::vector<LogLine> lines;
    ofLogLevel previousLevel = OF_LOG_NOTICE;
};

// One frame of what the demo does with its effect: paint, step, show.
std::vector<unsigned char> runOneFrame(ofxWater& water, bool showBounceMap) {
    water.begin();
    ofSetColor(125, 255);
    ofEllipse(5, 5, 10, 10);
    water.end();
    water.update();
    ofClear(0, 255);
    ofSetColor(255);
    if (showBounceMap) {
        water.getInputTexture(1).draw(0, 0);
    } else {
        water.draw(0, 0, -1, -1);
    }
    return readWindow();
}

bool allOpaqueBlack(const std::vector<unsigned char>& rgba) {
    for (size_t i = 0; i < rgba.size(); i += 4) {
        if (rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 0 || rgba[i + 3] != 255) {
            return false;
        }
    }
    return true;
}

TEST_P(WaterPictureFailure, LogsThePathAndTheReasonAndTheEffectRunsOnAtZeroSize) {
    const RefusedCase& c = GetParam();
    const TemporaryDataFolder folder("refused-picture");
    if (c.place) c.place(folder.path() + "fondo.jpg");

    ofxWater water;
    lines.clear();
    water.loadBackground("fondo.jpg");

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, OF_LOG_ERROR);
    EXPECT_EQ(lines[0].text, "Couldn't load image from fondo.jpg");
    EXPECT_LT(lines[1].level, OF_LOG_ERROR) << "one error line per picture";
    EXPECT_EQ(lines[1].text.find('\n'), std::string::npos);
    for (const std::string& mention : c.reasonMentions) {
        EXPECT_NE(lines[1].text.find(mention), std::string::npos) << lines[1].text;
    }
    EXPECT_EQ(water.width, 0.f);
    EXPECT_EQ(water.height, 0.f);

    // Every pass draws a quad of no size, so neither the picture nor the bounce map
    // shows anything; the frames run without a GL error or a further log line.
    for (const bool bounceMap : {false, true}) {
        EXPECT_TRUE(allOpaqueBlack(runOneFrame(water, bounceMap))) << "bounce map " << bounceMap;
    }
    EXPECT_EQ(lines.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, WaterPictureFailure,
    testing::Values(
        RefusedCase{"Missing", nullptr, {"cannot open", "No such file or directory"}},
        RefusedCase{"EmptyFile", fileOf([] { return Bytes(); }), {"no picture data"}},
        RefusedCase{"TextFile",
                    fileOf([] {
                        const std::string text = "GIF89a? no, just words\n";
                        return Bytes(text.begin(), text.end());
                    }),
                    {"JPEG"}},
        RefusedCase{"WiderThanTheLargestTexture",
                    fileOf([] {
                        return testPictures::withPngSize(smallPng(), largestRectangleTexture() + 1,
                                                         1);
                    }),
                    {"texture limit"}},
        RefusedCase{"PngBeyondThePixelBudget",
                    fileOf([] { return testPictures::withPngSize(smallPng(), 16000, 16000); }),
                    {"pixels allowed"}},
        RefusedCase{"JpegBeyondThePixelBudget",
                    fileOf([] {
                        const Bytes jpeg =
                            testPictures::makeJpeg(testPictures::JpegLayout::Rgb444, 32, 32).file;
                        return testPictures::withJpegSize(jpeg, 12000, 12000);
                    }),
                    {"pixels allowed"}},
        // The reason says what the file is.
        RefusedCase{"GifNamedJpg",
                    fileOf([] {
                        const std::string gif("GIF89a\x0D\0\x09\0", 10);  // 13 x 9
                        return Bytes(gif.begin(), gif.end());
                    }),
                    {"not a JPEG or PNG picture (looks like GIF)"}},
        RefusedCase{"TwelveBitJpeg",
                    fileOf([] {
                        return testPictures::withJpegPrecision(
                            testPictures::makeJpeg(testPictures::JpegLayout::Gray, 16, 16).file,
                            12);
                    }),
                    {"12-bit JPEG is not supported"}},
        // Only a regular file is read: anything else is refused before reading, and a
        // FIFO without a writer is not waited for.
        RefusedCase{"Directory",
                    [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); },
                    {"cannot read", "it is a directory"}},
        RefusedCase{"Fifo",
                    [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
                    {"cannot read", "it is a FIFO"}},
        RefusedCase{"LinkToDevZero", linkTo("/dev/zero"), {"it is a character device"}},
        RefusedCase{"LinkToDevUrandom", linkTo("/dev/urandom"), {"it is a character device"}},
        // One byte more than any picture within the limits can take: refused by its size.
        RefusedCase{"SparseFileBeyondTheByteBudget",
                    sparseFileOf(static_cast<off_t>(ofLargestPictureFile(ofDecodeLimits{}) + 1)),
                    {"bytes is more than any picture within the limits can take"}}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.label); });

}  // namespace
