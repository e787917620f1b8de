#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DemoRun.h"
#include "WaterModel.h"
#include "ofMain.h"

namespace {

// The brush colour's rule: noise is one half at whole frame numbers, 0.5 * 255 * 5 = 637.5
// truncates to 637, and an 8-bit channel keeps 637 mod 256 = 125.
constexpr float kBrushHeight = 125.f / 255.f;
// The brush reaches the float field as 125 * (1 / 255) or 125 / 255, which may differ in
// the last bit or two; 1e-6 is about 16 units in the last place of 0.49.
constexpr float kBrushTolerance = 1e-6f;

// The disc is a 20-gon of radius 5 whose inner circle has radius 5 cos 9 deg > 4.9; texels
// are covered when their centre is inside, so centres within 4.5 are surely under it and
// centres beyond 5.5 surely not.
constexpr double kSurelyUnderDisc = 4.5;
constexpr double kSurelyOutsideDisc = 5.5;

double distanceOfTexel(int x, int y, double cx, double cy) {
    return std::hypot(x + 0.5 - cx, y + 0.5 - cy);
}

// Each step of the wave reads only the four direct neighbours, so a disturbance spreads at
// most one texel per update beyond the disc; past this distance the field is exactly 0.
double reachAfterUpdates(int updates) {
    return kSurelyOutsideDisc + updates + 1;
}

ofFbo& bounceMap(testApp& app) {
    return app.water.inputBuffers[1];
}

struct BrushCase {
    const char* name;
    bool pointerMoves;  // to (200, 150) in frame 1, the first frame that sees pointer events
    int x, y;
};

class BrushTest : public DemoRunTest, public testing::WithParamInterface<BrushCase> {};

TEST_P(BrushTest, UnderTheDiscTheFieldHolds125Over255RightAfterPaintingAndNothingElseChanges) {
    const BrushCase c = GetParam();
    if (c.pointerMoves) window().addPointerMove(1, c.x, c.y);
    const int frames = 5;
    run(
        frames, [](int, testApp&) {}, c.x, c.y, 12);

    // The start-up update, then one per frame.
    ASSERT_EQ(records.size(), static_cast<size_t>(frames + 1));
    const size_t firstPainted = c.pointerMoves ? 2 : 0;
    bool paintChangedSomething = false;
    for (size_t i = firstPainted; i < records.size(); ++i) {
        const FieldPatch& before = records[i].paintedBefore;
        const FieldPatch& after = records[i].paintedAfter;
        ASSERT_GT(after.width, 0);
        for (int y = after.top; y < after.top + after.height; ++y) {
            for (int x = after.left; x < after.left + after.width; ++x) {
                const double d = distanceOfTexel(x, y, c.x, c.y);
                const Texel now = after.at(x, y), was = before.at(x, y);
                if (d <= kSurelyUnderDisc) {
                    EXPECT_NEAR(now.r, kBrushHeight, kBrushTolerance) << i << ": " << x << "," << y;
                    EXPECT_NEAR(now.g, kBrushHeight, kBrushTolerance) << i << ": " << x << "," << y;
                    EXPECT_NEAR(now.b, kBrushHeight, kBrushTolerance) << i << ": " << x << "," << y;
                    EXPECT_EQ(now.a, 1.f) << i << ": " << x << "," << y;
                    paintChangedSomething |= std::abs(was.r - kBrushHeight) > kBrushTolerance;
                } else if (d >= kSurelyOutsideDisc) {
                    // Neither the brush nor the water step touched it.
                    EXPECT_EQ(now.r, was.r) << i << ": " << x << "," << y;
                    EXPECT_EQ(now.a, was.a) << i << ": " << x << "," << y;
                }
            }
        }
    }
    EXPECT_TRUE(paintChangedSomething) << "the disc was already there before every painting";
}

INSTANTIATE_TEST_SUITE_P(Pointer, BrushTest,
                         testing::Values(BrushCase{"NoPointerEventYet", false, 0, 0},
                                         BrushCase{"PointerAt200x150", true, 200, 150}),
                         [](const testing::TestParamInfo<BrushCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DemoRunTest, BeforeAnyPointerEventTheRippleSourceSitsAtTheOrigin) {
    const int frames = 8;
    std::vector<float> field;
    int fieldWidth = 0, fieldHeight = 0;
    run(frames, [&](int frame, testApp& app) {
        if (frame != frames - 1) return;
        field = readTexels(bounceMap(app));
        fieldWidth = static_cast<int>(bounceMap(app).getWidth());
        fieldHeight = static_cast<int>(bounceMap(app).getHeight());
    });
    ASSERT_EQ(fieldWidth, kDemoWidth);
    ASSERT_EQ(fieldHeight, kDemoHeight);

    const double reach = reachAfterUpdates(frames + 1);
    float largestNearOrigin = 0;
    int disturbedBeyondReach = 0;
    for (int y = 0; y < fieldHeight; ++y) {
        for (int x = 0; x < fieldWidth; ++x) {
            const Texel t = texelAt(field, fieldWidth, x, y);
            const double d = distanceOfTexel(x, y, 0, 0);
            if (d <= 8) largestNearOrigin = std::max(largestNearOrigin, std::abs(t.r));
            if (d > reach) disturbedBeyondReach += t.r != 0 || t.g != 0 || t.b != 0;
        }
    }
    EXPECT_GT(largestNearOrigin, 0.05f);
    EXPECT_EQ(disturbedBeyondReach, 0);
}

// The heights in a box around the pointer: how far out they exceed the threshold, and
// where their weight is centred.
struct RingMeasure {
    double outerRadius = 0;
    double centreX = 0, centreY = 0;
    int beyondReach = 0;
};

RingMeasure measureRing(const std::vector<float>& field, int width, double cx, double cy,
                        double reach) {
    // Well above float noise and well below the ring's crest, which follows a brush of 0.49.
    const float threshold = 1e-3f;
    const int box = 80;
    RingMeasure m;
    double weight = 0, sumX = 0, sumY = 0;
    for (int y = static_cast<int>(cy) - box; y < static_cast<int>(cy) + box; ++y) {
        for (int x = static_cast<int>(cx) - box; x < static_cast<int>(cx) + box; ++x) {
            const float h = std::abs(texelAt(field, width, x, y).r);
            const double d = distanceOfTexel(x, y, cx, cy);
            if (h > threshold) m.outerRadius = std::max(m.outerRadius, d);
            if (d > reach && h != 0) ++m.beyondReach;
            weight += h;
            sumX += h * (x + 0.5);
            sumY += h * (y + 0.5);
        }
    }
    m.centreX = sumX / weight;
    m.centreY = sumY / weight;
    return m;
}

TEST_F(DemoRunTest, APointerHeldStillGivesARingCentredThereWhoseRadiusGrowsEachFrame) {
    const double cx = 200, cy = 150;
    window().addPointerMove(1, static_cast<int>(cx), static_cast<int>(cy));
    const int frames = 22;
    std::vector<std::pair<int, RingMeasure>> rings;
    run(frames, [&](int frame, testApp& app) {
        if (frame < 2) return;
        // Frames 1 to `frame` each painted the disc at the pointer and took one step.
        rings.emplace_back(frame, measureRing(readTexels(bounceMap(app)), kDemoWidth, cx, cy,
                                              reachAfterUpdates(frame)));
    });

    ASSERT_EQ(rings.size(), static_cast<size_t>(frames - 2));
    double previousRadius = kSurelyUnderDisc;
    for (const auto& [frame, ring] : rings) {
        EXPECT_GT(ring.outerRadius, previousRadius) << "frame " << frame;
        EXPECT_EQ(ring.beyondReach, 0) << "frame " << frame;
        // The disc and the grid are symmetric about the pointer, so the heights are too, up
        // to float rounding in the polygon's corners.
        EXPECT_NEAR(ring.centreX, cx, 0.05) << "frame " << frame;
        EXPECT_NEAR(ring.centreY, cy, 0.05) << "frame " << frame;
        previousRadius = ring.outerRadius;
    }
}

// How an output stream in its default state writes the float.
std::string streamed(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

bool isNumber(const std::string& text) {
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

class TitleTest : public DemoRunTest, public testing::WithParamInterface<double> {};

TEST_P(TitleTest, TheTitleIs60AtStartUpThenFollowsTheFrameRateEstimate) {
    const double step = GetParam();
    window().setFixedTimeStep(step);
    const int frames = 6;
    run(frames, [](int, testApp&) {});

    ASSERT_EQ(records.size(), static_cast<size_t>(frames + 1));
    EXPECT_EQ(records[0].title, "60");
    float estimate = 60.f;
    for (int frame = 0; frame < frames; ++frame) {
        estimate = 0.9f * estimate + 0.1f * (1.f / static_cast<float>(step));
        // The kit measures the step as a difference of two double clock readings, which can
        // move 1 / step by an ulp or two; any of those neighbours may be what it shows.
        std::set<std::string> acceptable;
        float candidate = estimate;
        for (int ulp = 0; ulp < 2; ++ulp) candidate = std::nextafter(candidate, 0.f);
        for (int ulp = 0; ulp < 5; ++ulp) {
            acceptable.insert(streamed(candidate));
            candidate = std::nextafter(candidate, std::numeric_limits<float>::infinity());
        }
        EXPECT_EQ(acceptable.count(records[frame + 1].title), 1u)
            << "frame " << frame << ": " << records[frame + 1].title << ", expected about "
            << streamed(estimate);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, TitleTest, testing::Values(1.0 / 30, 1.0 / 144, 0.25));

enum class View { Picture, BounceMap, Neither };

const char* nameOf(View view) {
    return view == View::Picture ? "picture" : view == View::BounceMap ? "bounce map" : "neither";
}

// Which of the two views the window shows, with its help text: the refracted picture from
// input 2 or the bounce map from input 1, each converted to the window's 8 bits.
// The demo renders its picture straight into the window, so the picture view is the CPU
// model's render of the water's picture and bounce map.
View shownView(testApp& app, const std::vector<unsigned char>& pixels) {
    const auto expected = [&](const std::vector<float>& texels, int width, int height,
                              const char* text) {
        std::vector<int> rgb = expectedWindowOfTexture(texels, width, height);
        paintWhite(rgb, textCoverage(text, 15, 15));
        return rgb;
    };
    const ofFbo& bounceMap = app.water.inputBuffers[1];
    const int width = static_cast<int>(bounceMap.getWidth());
    const int height = static_cast<int>(bounceMap.getHeight());
    waterModel::WaterModel model(width, height);
    model.picture() = waterModel::RgbaImage(width, height, readTexels(app.water.inputBuffers[0]));
    model.bounce() = waterModel::RgbaImage(width, height, readTexels(bounceMap));
    model.render();
    // One step for the GPU's float-to-8-bit rounding, the model's render being within 1e-6
    // of the GPU's.
    const int tolerance = 1;
    if (countMismatches(pixels,
                        expected(model.rendered().pixels(), width, height, kPictureHelpText),
                        tolerance) == 0) {
        return View::Picture;
    }
    if (countMismatches(pixels,
                        expected(model.bounce().pixels(), width, height, kBounceMapHelpText),
                        tolerance) == 0) {
        return View::BounceMap;
    }
    return View::Neither;
}

TEST_F(DemoRunTest, AnyHeldKeyShowsTheBounceMapAndReleasingTheLastKeyBringsThePictureBack) {
    window().addPointerMove(1, 320, 240);
    window().addKeyPress(3, 'a');
    window().addKeyPress(4, OF_KEY_SPECIAL_OFFSET + 100);  // an arrow key
    window().addKeyRelease(6, 'a');
    window().addKeyRelease(8, OF_KEY_SPECIAL_OFFSET + 100);
    const int frames = 10;
    std::vector<std::string> views;
    run(frames, [&](int, testApp& app) { views.push_back(nameOf(shownView(app, readWindow()))); });

    std::vector<std::string> expected;
    for (int frame = 0; frame < frames; ++frame) {
        expected.push_back(nameOf(frame >= 3 && frame < 8 ? View::BounceMap : View::Picture));
    }
    EXPECT_EQ(views, expected);
}

struct PictureSizeCase {
    const char* name;
    int width, height;
};

class PictureSizeTest : public DemoRunTest, public testing::WithParamInterface<PictureSizeCase> {};

TEST_P(PictureSizeTest, ThePictureSitsAtTheTopLeftAtItsOwnSizeAndTheRestIsBlack) {
    const PictureSizeCase c = GetParam();
    const std::vector<unsigned char> picture = useDataFolderWithPicture(c.width, c.height);
    const int frames = 3;
    std::vector<unsigned char> shown;
    run(frames, [&](int frame, testApp&) {
        if (frame == frames - 1) shown = readWindow();
    });

    ASSERT_EQ(shown.size(), static_cast<size_t>(kDemoWidth * kDemoHeight * 4));
    std::vector<int> expected = expectedWindowOfPicture(picture, c.width, c.height);
    paintWhite(expected, textCoverage(kPictureHelpText, 15, 15));
    // Only the ripple from the top-left corner bends the picture; where the heights are
    // still 0 the refracted picture is the picture itself, rounded back to the same 8 bits.
    const double rippled = reachAfterUpdates(frames + 1) + 1;
    const int mismatches = countMismatches(
        shown, expected, 1, [&](int x, int y) { return distanceOfTexel(x, y, 0, 0) <= rippled; });
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureSizeTest,
                         testing::Values(PictureSizeCase{"Smaller", 200, 120},
                                         PictureSizeCase{"Larger", 800, 600},
                                         PictureSizeCase{"NarrowerButTaller", 333, 700}),
                         [](const testing::TestParamInfo<PictureSizeCase>& info) {
                             return std::string(info.param.name);
                         });

// A half-transparent picture shows as a viewer shows it over black: each colour times its
// cover, once. Compositing twice more (in the render and in the window's draw) gave a 50 %
// red 54 instead of 128. The model rounds as the demo's 8-bit inputs do; 1 step is left
// for the refraction's filtering, as for an opaque picture.
TEST_F(DemoRunTest, AHalfTransparentPictureShowsOverBlackOnce) {
    std::vector<unsigned char> picture = useDataFolderWithPicture(200, 120, true);
    for (size_t i = 0; i < picture.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c)
            picture[i + c] = (picture[i + c] * picture[i + 3] + 127) / 255;
        picture[i + 3] = 255;
    }
    const int frames = 3;
    std::vector<unsigned char> shown;
    run(frames, [&](int frame, testApp&) {
        if (frame == frames - 1) shown = readWindow();
    });
    std::vector<int> expected = expectedWindowOfPicture(picture, 200, 120);
    paintWhite(expected, textCoverage(kPictureHelpText, 15, 15));
    const double rippled = reachAfterUpdates(frames + 1) + 1;
    EXPECT_EQ(countMismatches(shown, expected, 1,
                              [&](int x, int y) { return distanceOfTexel(x, y, 0, 0) <= rippled; }),
              0);
}

struct LogLine {
    ofLogLevel level;
    std::string message;
};

// Where the window is not black, and whether that is exactly the text in white.
struct LitPixels {
    int top = kDemoHeight, bottom = -1, left = kDemoWidth, right = -1;
    int notTheText = 0;
};

LitPixels findLitPixels(const std::vector<unsigned char>& window, const std::string& text) {
    const std::vector<bool> covered = textCoverage(text, 15, 15);
    LitPixels lit;
    for (int y = 0; y < kDemoHeight; ++y) {
        for (int x = 0; x < kDemoWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kDemoWidth + x;
            const unsigned char* p = &window[i * 4];
            const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
            const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
            if (!(covered[i] ? white : black)) ++lit.notTheText;
            if (black) continue;
            lit.top = std::min(lit.top, y);
            lit.bottom = std::max(lit.bottom, y);
            lit.left = std::min(lit.left, x);
            lit.right = std::max(lit.right, x);
        }
    }
    return lit;
}

TEST_F(DemoRunTest, AMissingPictureLogsOneErrorAndLeavesABlackWindowWithTheHelpText) {
    useEmptyDataFolder();
    std::vector<LogLine> log;
    ofSetLogSink([&](ofLogLevel level, const std::string& message) {
        log.push_back({level, message});
    });
    window().addPointerMove(1, 100, 100);
    window().addKeyPress(3, 'x');
    const int frames = 5;
    std::vector<std::pair<int, LitPixels>> seen;
    run(frames, [&](int frame, testApp&) {
        seen.emplace_back(
            frame, findLitPixels(readWindow(), frame >= 3 ? kBounceMapHelpText : kPictureHelpText));
    });
    ofSetLogSink(nullptr);

    std::vector<std::string> errors;
    for (const LogLine& line : log) {
        if (line.level >= OF_LOG_ERROR) errors.push_back(line.message);
    }
    EXPECT_EQ(errors, std::vector<std::string>{"Couldn't load image from fondo.jpg"});

    // The program ran on: every frame was shown and titled.
    ASSERT_EQ(seen.size(), static_cast<size_t>(frames));
    ASSERT_EQ(records.size(), static_cast<size_t>(frames + 1));
    for (const UpdateRecord& record : records) EXPECT_TRUE(isNumber(record.title)) << record.title;
    for (const auto& [frame, lit] : seen) {
        const int textLength = static_cast<int>(
            std::string(frame >= 3 ? kBounceMapHelpText : kPictureHelpText).size());
        EXPECT_EQ(lit.notTheText, 0) << "frame " << frame;
        EXPECT_GE(lit.top, 4) << "frame " << frame;
        EXPECT_LE(lit.bottom, 18) << "frame " << frame;
        EXPECT_GE(lit.left, 15) << "frame " << frame;
        EXPECT_LT(lit.right, 15 + 8 * textLength) << "frame " << frame;
        // The last glyph reaches into its own cell, so the text is as long as it should be.
        EXPECT_GE(lit.right, 15 + 8 * (textLength - 1)) << "frame " << frame;
    }
}

}  // namespace
