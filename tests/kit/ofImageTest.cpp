/*
 * Loads pictures from disk and checks the pixels, the drawn result, the logged errors and the
 * state an image is left in after a failure or a move. The base fixture collects error lines
 * through a log sink and remembers the files it wrote, so that TearDown can remove them.
 * TestPictures supplies each encoded file together with the pixels it should decode to. Those
 * pixels are compared both with the image's own and with what readWindow returns after a draw.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "HeadlessGL.h"
#include "TestPictures.h"
#include "ofMain.h"

namespace {

using testPictures::Bytes;
using testPictures::TestPicture;

void writeFile(const std::string& path, const Bytes& bytes) {
    // The temporary stream is closed at the end of the statement, so the file can be loaded as
    // soon as this returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::string tempPath(const std::string& name) {
    // The process id keeps test processes that run at the same time from overwriting or removing
    // each other's files.
    return testing::TempDir() + std::to_string(::getpid()) + "-" + name;
}

class ImageTest : public testing::Test {
protected:
    void SetUp() override {
        resetKitState();
        // The sink holds a pointer to this fixture, so TearDown has to replace it before the
        // fixture is destroyed. Lines below error level are dropped, which lets a test require
        // that errors is empty or holds exactly one line.
        ofSetLogSink([this](ofLogLevel level, const std::string& line) {
            if (level >= OF_LOG_ERROR) errors.push_back(line);
        });
    }
    void TearDown() override {
        ofSetLogSink({});
        for (const std::string& path : written) std::remove(path.c_str());
    }
    // Returns the path so that the call can stand inside loadImage(). A file written without it
    // would not be removed by TearDown.
    std::string writePicture(const std::string& path, const Bytes& bytes) {
        writeFile(path, bytes);
        written.push_back(path);
        return path;
    }

    std::vector<std::string> errors;
    std::vector<std::string> written;
};

struct PictureCase {
    const char* name;
    // A plain function pointer, which the capture-free lambdas below convert to. The picture is
    // thus made when the test runs and not when the cases are registered.
    TestPicture (*make)();
    const char* fileName;
    // JPEG's colour conversions round each channel by at most a step or two; PNG is exact.
    int tolerance;
};

void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.name;
}

class ImageLoadTest : public ImageTest, public testing::WithParamInterface<PictureCase> {};

TEST_P(ImageLoadTest, LoadsThePixelsTopRowFirstAndDrawsThemAtTheirOwnSize) {
    const PictureCase c = GetParam();
    const TestPicture picture = c.make();
    ofImage image;
    ASSERT_TRUE(image.loadImage(writePicture(tempPath(c.fileName), picture.file)));
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(image.getWidth(), picture.pixels.width);
    ASSERT_EQ(image.getHeight(), picture.pixels.height);

    // The picture is drawn unscaled at the origin, so its pixel (x, y) must show up at window
    // pixel (x, y), with row 0 at the top in both.
    image.draw(0, 0);
    const std::vector<unsigned char> window = readWindow();
    const int w = picture.pixels.width;
    for (int y = 0; y < picture.pixels.height; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int channel = 0; channel < 4; ++channel) {
                // The two buffers differ only in row length. Pixel (2, 1) of the 21-wide PNG
                // starts at byte (21 + 2) * 4 = 92 of the picture and at byte (640 + 2) * 4 = 2568
                // of the window.
                const size_t i = (static_cast<size_t>(y) * w + x) * 4 + channel;
                const size_t shown = (static_cast<size_t>(y) * 640 + x) * 4 + channel;
                const int expected = picture.pixels.rgba[i];
                ASSERT_NEAR(image.getPixels()[i], expected, c.tolerance) << x << "," << y;
                ASSERT_NEAR(window[shown], expected, c.tolerance) << "drawn " << x << "," << y;
            }
        }
    }
}

// The last case is a PNG under a .jpg name. It must load exactly, which shows that the contents
// and not the extension choose the decoder.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImageLoadTest,
    testing::Values(
        PictureCase{"Jpeg",
                    [] { return testPictures::makeJpeg(testPictures::JpegLayout::Rgb444, 48, 32); },
                    "picture.jpg", 2},
        PictureCase{"Png",
                    [] { return testPictures::makePng(testPictures::PngLayout::Rgb, 21, 13); },
                    "picture.png", 0},
        PictureCase{"PngNamedJpg",
                    [] { return testPictures::makePng(testPictures::PngLayout::Rgb, 17, 11); },
                    "png-inside.jpg", 0}),
    [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    Bytes contents;  // empty: no file at all
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class ImageFailureTest : public ImageTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ImageFailureTest, LogsOneErrorLineWithThePathAsPassedAndLeavesAnEmptyImage) {
    const FailureCase c = GetParam();
    const std::string path = tempPath(std::string(c.name) + ".jpg");
    if (!c.contents.empty()) writePicture(path, c.contents);
    ofImage image;
    // Filling the image first makes the checks below mean something: the failed load has to clear
    // the old 4 x 4 picture, where a fresh image would have been empty anyway.
    image.loadImage(writePicture(tempPath("good.png"),
                                 testPictures::makePng(testPictures::PngLayout::Rgb, 4, 4).file));
    EXPECT_FALSE(image.loadImage(path));
    // Comparing the whole vector demands exactly one line, so it also fails if loading the good
    // picture logged an error.
    EXPECT_EQ(errors, std::vector<std::string>{"Couldn't load image from " + path});
    EXPECT_EQ(image.getWidth(), 0.f);
    EXPECT_EQ(image.getHeight(), 0.f);
}

// The corrupt file is the first 40 bytes of a real JPEG, so it begins like one and then breaks
// off.
INSTANTIATE_TEST_SUITE_P(
    Files, ImageFailureTest,
    testing::Values(FailureCase{"Missing", {}},
                    FailureCase{
                        "Corrupt",
                        testPictures::firstBytes(
                            testPictures::makeJpeg(testPictures::JpegLayout::Rgb444, 32, 32).file,
                            40)}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

std::string executableFolder() {
    char buffer[PATH_MAX];
    // readlink does not add a terminating zero, so the string is built from the returned length.
    // On failure the length is -1 and the path becomes empty.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    const std::string path(buffer, length > 0 ? static_cast<size_t>(length) : 0);
    // Keeps the trailing slash: "/a/b/test" gives "/a/b/". Without any slash find_last_of returns
    // npos, and npos + 1 wraps to 0, which gives an empty string.
    return path.substr(0, path.find_last_of('/') + 1);
}

TEST_F(ImageTest, ARelativePathIsFoundInTheDataFolderBesideTheBuildFromAnyWorkingDirectory) {
    const std::string dataFolder = executableFolder() + "../../../data/";
    ASSERT_EQ(ofGetDataPathRoot(), dataFolder);
    const std::string name = "image-test-" + std::to_string(::getpid()) + ".png";
    const TestPicture picture = testPictures::makePng(testPictures::PngLayout::Rgb, 6, 5);
    // This goes into the real data folder, not a temporary one, hence the process id in the name.
    // The link behind /proc/self/exe is absolute, so TearDown can remove the file from any working
    // directory.
    writePicture(dataFolder + name, picture.file);

    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    ofImage image;
    const bool loaded = image.loadImage(name);
    // The working directory is restored before the result is asserted. A failed ASSERT leaves the
    // test at once, and the tests after it would then run in "/".
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(image.getWidth(), 6.f);
    EXPECT_EQ(std::vector<unsigned char>(image.getPixels(), image.getPixels() + 6 * 5 * 4),
              picture.pixels.rgba);
}

// The window's pixel (x, y) as 8-bit RGBA.
std::vector<unsigned char> windowPixel(const std::vector<unsigned char>& window, int x, int y) {
    // The window is 640 pixels wide with four bytes to a pixel, so (20, 0) starts at byte 80.
    const auto at = window.begin() + (static_cast<std::ptrdiff_t>(y) * 640 + x) * 4;
    return {at, at + 4};
}

// Both sides stay usable: the new one has the picture, pixels and texture alike, and the
// old one is an empty image that draws nothing and loads again.
TEST_F(ImageTest, AMovedImageTakesThePictureAndLeavesAnEmptyImage) {
    const TestPicture picture = testPictures::makePng(testPictures::PngLayout::Rgba, 6, 5);
    const std::string path = writePicture(tempPath("moved.png"), picture.file);
    ofImage original;
    ASSERT_TRUE(original.loadImage(path));

    // The picture moves twice, once by construction and once by assignment, so both operations are
    // covered and both sources have to end up empty.
    ofImage constructed(std::move(original));
    ofImage assigned;
    assigned = std::move(constructed);
    for (const ofImage* emptied : {&original, &constructed}) {
        EXPECT_FALSE(emptied->isAllocated());
        EXPECT_EQ(emptied->getWidth(), 0.f);
        EXPECT_EQ(emptied->getHeight(), 0.f);
        // The pointer is to const, and the cast is there to call getTextureReference() through it.
        // The objects themselves are not const, so the cast is valid.
        EXPECT_FALSE(const_cast<ofImage*>(emptied)->getTextureReference().isAllocated());
        // Column 20 is clear of the 6-pixel-wide picture drawn at the origin later. The check
        // below that pixel (20, 0) is still opaque black therefore shows that the emptied images
        // drew nothing.
        emptied->draw(20, 0);
    }
    ASSERT_EQ(assigned.getWidth(), 6.f);
    EXPECT_EQ(std::vector<unsigned char>(assigned.getPixels(), assigned.getPixels() + 6 * 5 * 4),
              picture.pixels.rgba);
    assigned.draw(0, 0);
    const std::vector<unsigned char> window = readWindow();
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const auto expected = picture.pixels.rgba.begin() + (y * 6 + x) * 4;
            EXPECT_EQ(windowPixel(window, x, y), std::vector<unsigned char>(expected, expected + 4))
                << x << "," << y;
        }
    }
    EXPECT_EQ(windowPixel(window, 20, 0), (std::vector<unsigned char>{0, 0, 0, 255}));
    EXPECT_TRUE(original.loadImage(path));
    EXPECT_EQ(original.getWidth(), 6.f);
}

}  // namespace
