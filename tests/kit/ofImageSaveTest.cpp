/*
 * Checks that a picture saved to disk, or grabbed from the window, comes back with the right
 * format, size and pixels. The fixture first writes a small PNG with ofWriteImageFile into a
 * temporary data folder and loads it by its bare name, so the tests start with a filled image.
 * Saved files are then read back with ofDecodeImage instead of through ofImage and compared with
 * freshly generated blocks. The screen tests use readWindow as their reference, so what was drawn
 * must still be in the window when it is called.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "TemporaryDataFolder.h"
#include "ofImageDecoder.h"
#include "ofImageEncoder.h"
#include "ofMain.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kWidth = 48, kHeight = 32, kBlock = 8;

// Flat 8 x 8 blocks, each of its own opaque colour. A flat block is one DC term in each
// of JPEG's 8 x 8 blocks, so the lossy format loses only that term's rounding.
Bytes flatBlocks() {
    // The 6 x 4 grid numbers its blocks 0 to 23. Green is 255 - 11 * block, which goes from 255
    // down to 2 without wrapping, so it alone keeps the blocks' colours apart. A larger grid would
    // push it below zero at block 24.
    Bytes rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int block = (y / kBlock) * (kWidth / kBlock) + x / kBlock;
            unsigned char* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            p[0] = static_cast<unsigned char>(block * 37 % 256);
            p[1] = static_cast<unsigned char>(255 - block * 11);
            p[2] = static_cast<unsigned char>(block * 83 % 256);
            p[3] = 255;
        }
    }
    return rgba;
}

Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that could not be opened yields an empty vector, not an error, so callers have to
    // check the size or let the decoder fail.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ofDecodedImage decodeFile(const std::string& path) {
    const Bytes bytes = fileBytes(path);
    ofDecodedImage decoded;
    std::string reason;
    // This has to be an EXPECT, because gtest's ASSERT macros need a function that returns void.
    // After a failure the caller still gets a decoded image, which is why the tests assert its
    // width and height before they use its pixels.
    EXPECT_TRUE(ofDecodeImage(bytes.data(), bytes.size(), "", {}, decoded, reason))
        << path << ": " << reason;
    return decoded;
}

int largestDifference(const Bytes& a, const Bytes& b) {
    EXPECT_EQ(a.size(), b.size());
    // Unequal sizes are reported above, and the loop then stops at the shorter buffer. The bytes
    // are promoted to int before the subtraction, so 3 - 5 is -2 and not a wrapped 254.
    int largest = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

class ImageSaveTest : public testing::Test {
protected:
    void SetUp() override {
        resetKitState();
        std::string reason;
        ASSERT_TRUE(ofWriteImageFile(folder.path() + "blocks.png", flatBlocks().data(), kWidth,
                                     kHeight, reason))
            << reason;
        ASSERT_TRUE(image.loadImage("blocks.png"));
    }

    // Declared before image, so the folder is there before SetUp writes into it and is destroyed
    // after the image.
    TemporaryDataFolder folder{"image-save"};
    ofImage image;
};

struct SaveCase {
    const char* name;
    const char* fileName;
    Bytes signature;
    // PNG is exact. JPEG at quality 95 quantises a flat block's DC term with a step of 2
    // in Y, Cb and Cr; half a step in each, through the YCbCr-to-RGB matrix (largest
    // row sum 1 + 1.772), is at most 2.8 levels, plus one for each conversion's rounding.
    int tolerance;
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

class ImageSaveFormats : public ImageSaveTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(ImageSaveFormats, WritesTheFormatTheNameAsksForAndReadsBack) {
    ASSERT_TRUE(image.saveImage(GetParam().fileName));
    const std::string path = folder.path() + GetParam().fileName;
    const Bytes bytes = fileBytes(path);
    // Stops the test on a file shorter than the signature, because std::equal below reads as many
    // bytes from the file as the signature has.
    ASSERT_GE(bytes.size(), GetParam().signature.size());
    EXPECT_TRUE(
        std::equal(GetParam().signature.begin(), GetParam().signature.end(), bytes.begin()));
    const ofDecodedImage decoded = decodeFile(path);
    ASSERT_EQ(decoded.width, kWidth);
    ASSERT_EQ(decoded.height, kHeight);
    EXPECT_LE(largestDifference(decoded.rgba, flatBlocks()), GetParam().tolerance);
}

// The upper-case name must select JPEG just as the lower-case one does. The signatures are only
// the leading bytes; the decode that follows checks the rest of the file.
INSTANTIATE_TEST_SUITE_P(
    Names, ImageSaveFormats,
    testing::Values(SaveCase{"Png", "saved.png", {0x89, 'P', 'N', 'G'}, 0},
                    SaveCase{"Jpg", "saved.jpg", {0xFF, 0xD8, 0xFF}, 4},
                    SaveCase{"UpperCaseJpeg", "saved.JPEG", {0xFF, 0xD8, 0xFF}, 4}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST_F(ImageSaveTest, RefusesANameWithoutAPictureExtensionAndAnEmptyImage) {
    // Each call has one thing wrong with it: here a loaded picture and a bad extension, below a
    // good extension and no picture. Neither refusal may leave a file behind, not even an empty
    // one.
    EXPECT_FALSE(image.saveImage("saved.bmp"));
    EXPECT_FALSE(ofImage().saveImage("empty.png"));
    EXPECT_FALSE(std::ifstream(folder.path() + "saved.bmp").good());
    EXPECT_FALSE(std::ifstream(folder.path() + "empty.png").good());
}

// A write that fails half-way (here at the file-size limit) leaves the file that was
// there, where libpng on its own removes a file it could not finish.
TEST_F(ImageSaveTest, AFailedWriteLeavesTheOldFile) {
    const std::string path = folder.path() + "kept.png";
    // The temporary stream closes at the end of this statement, so the old contents are on disk
    // before the limit goes down.
    std::ofstream(path) << "precious";
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = 100;
    // By default SIGXFSZ ends the process. Ignored, it lets the write past 100 bytes fail with an
    // error that saveImage can report. It is therefore ignored before the limit drops and restored
    // after the limit is back.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and checked only after the limit is lifted, since a failure message that
    // gtest writes to a file would fall under the same limit.
    const bool saved = image.saveImage("kept.png");
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    const Bytes kept = fileBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "precious");
}

TEST_F(ImageSaveTest, GrabScreenTakesTheWindowRectangleClippedToTheWindow) {
    image.draw(0, 0);
    const Bytes window = readWindow();
    // The window is 640 x 480. At (600, 470) only 640 - 600 = 40 columns and 480 - 470 = 10 rows
    // of the 100 x 100 remain. At (-4, -2) a 10 x 6 grab loses 4 columns and 2 rows and becomes 6
    // x 4.
    const struct {
        int x, y, w, h;
        int expectedWidth, expectedHeight;
    } cases[] = {{5, 7, 30, 20, 30, 20}, {600, 470, 100, 100, 40, 10}, {-4, -2, 10, 6, 6, 4}};
    for (const auto& c : cases) {
        ofImage grabbed;
        grabbed.grabScreen(c.x, c.y, c.w, c.h);
        ASSERT_EQ(grabbed.getWidth(), c.expectedWidth);
        ASSERT_EQ(grabbed.getHeight(), c.expectedHeight);
        // A clipped grab starts at the window's edge, so for (-4, -2) its first pixel is window
        // pixel (0, 0).
        const int left = std::max(c.x, 0), top = std::max(c.y, 0);
        for (int y = 0; y < c.expectedHeight; ++y) {
            // Here x counts bytes, four to a pixel, so the message divides it by 4. The grab's
            // rows are expectedWidth pixels apart, the window's 640.
            for (int x = 0; x < c.expectedWidth * 4; ++x) {
                ASSERT_EQ(grabbed.getPixels()[y * c.expectedWidth * 4 + x],
                          window[((top + y) * 640 + left) * 4 + x])
                    << "grab at " << c.x << "," << c.y << ": " << x / 4 << "," << y;
            }
        }
    }
    ofImage outside;
    // Column 700 lies wholly to the right of the window. Clipping leaves nothing, and the image
    // must stay unallocated.
    outside.grabScreen(700, 10, 20, 20);
    EXPECT_FALSE(outside.isAllocated());
}

TEST_F(ImageSaveTest, SaveScreenWritesTheWholeWindow) {
    ofSetColor(255);
    image.draw(100, 50);
    ASSERT_TRUE(ofSaveScreen("screen.png"));
    const ofDecodedImage decoded = decodeFile(folder.path() + "screen.png");
    ASSERT_EQ(decoded.width, 640);
    ASSERT_EQ(decoded.height, 480);
    // PNG keeps the pixels exactly, so the whole buffer, alpha included, must equal the window.
    // Nothing is drawn between the save and this read.
    EXPECT_EQ(decoded.rgba, readWindow());
}

}  // namespace
