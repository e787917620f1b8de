#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "TemporaryDataFolder.h"
#include "testApp.h"

// The two help texts the demo shows, as a person reads them on screen.
extern const char* const kPictureHelpText;
extern const char* const kBounceMapHelpText;

constexpr int kDemoWidth = 640;
constexpr int kDemoHeight = 480;

// A square of height-field texels around a point, clipped to the field, as float RGBA.
struct FieldPatch {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<float> texels;
    // (r, g, b, a) at a field position inside the patch.
    Texel at(int x, int y) const { return texelAt(texels, width, x - left, y - top); }
};

// What the watched demo saw in one update(): the title it set, and the height field it
// painted into, just before the update and just after it returned.
struct UpdateRecord {
    int frame = 0;
    std::string title;
    FieldPatch paintedBefore, paintedAfter;
};

// The demo's own testApp, unchanged, with an update() that looks on from outside. The
// painting bracket and the water step both run inside testApp::update(), so the field it
// painted is read afterwards; this is sound because a water step renders only into
// input 1, the pair's destination and input 2, never into the field the brush went into,
// and the record of that field from before the update shows what the brush changed.
class WatchedDemo : public testApp {
public:
    WatchedDemo(std::vector<UpdateRecord>& records, int patchCentreX, int patchCentreY,
                int patchHalfSide, DemoSettings settings = {});
    void update() override;

private:
    FieldPatch readPatch(const ofFbo& field) const;

    std::vector<UpdateRecord>& records_;
    int patchCentreX_, patchCentreY_, patchHalfSide_;
};

// Runs the demo's testApp on the process's headless window the way main() starts it, with
// a repeatable clock and scripted input, and puts the kit back afterwards.
class DemoRunTest : public testing::Test {
protected:
    static constexpr double kTimeStep = 1.0 / 60;

    DemoRunTest() { headlessWindow(); }
    void SetUp() override;
    void TearDown() override;

    ofAppHeadlessWindow& window() { return headlessWindow(); }

    // Runs `frames` frames; `afterDisplay` sees each displayed frame and the running app.
    // Patch settings choose the square of the painted field that every update records.
    void run(int frames, const std::function<void(int frame, testApp& app)>& afterDisplay,
             int patchCentreX = 0, int patchCentreY = 0, int patchHalfSide = 0);

    // A fresh data folder holding "fondo.jpg" (a PNG, found by its contents) of this size,
    // opaque unless it is to be with its alpha too; gives the picture's pixels.
    std::vector<unsigned char> useDataFolderWithPicture(int width, int height,
                                                        bool withAlpha = false);
    // A fresh data folder with no picture in it.
    void useEmptyDataFolder();

    std::vector<UpdateRecord> records;
    // What the next run's demo is started with, as the demo's command line would set it.
    DemoSettings demoSettings;

private:
    std::optional<TemporaryDataFolder> dataFolder_;
};

// Which window pixels a text drawn with ofDrawBitmapString(text, x, y) covers, straight
// from the font's glyph table: cell i starts at column x + 8 i and its top row lies 11 rows
// above the anchor row.
std::vector<bool> textCoverage(const std::string& text, int x, int y);

// The 8-bit window a float texture drawn at the origin with a white colour gives on the
// black window under alpha blending: each channel clamped to [0, 1], times alpha, in 255ths.
// Window pixels beyond the texture stay black.
std::vector<int> expectedWindowOfTexture(const std::vector<float>& texels, int width, int height);
// The same for an 8-bit RGBA picture that is opaque.
std::vector<int> expectedWindowOfPicture(const std::vector<unsigned char>& rgba, int width,
                                         int height);
// White wherever `covered` is set.
void paintWhite(std::vector<int>& rgb, const std::vector<bool>& covered);

// Pixels of the window (8-bit RGBA) whose red, green or blue is more than `tolerance` from
// `expectedRgb` (three ints per pixel); pixels for which `ignore` says true do not count.
int countMismatches(
    const std::vector<unsigned char>& window, const std::vector<int>& expectedRgb, int tolerance,
    const std::function<bool(int x, int y)>& ignore = [](int, int) { return false; });
