#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "ofMain.h"

namespace {

constexpr int kTargetWidth = 48, kTargetHeight = 40;
// The colour every shape is drawn in; in a float framebuffer it lands as the float the
// kit passes to the GL, c / 255, give or take the last bit of the colour interpolation.
const ofColor shapeColor(200, 100, 50, 255);
constexpr float kColorTolerance = 1e-6f;

class GraphicsShapesTest : public testing::Test {
protected:
    void SetUp() override {
        resetKitState();
        target.allocate(kTargetWidth, kTargetHeight, GL_RGBA32F_ARB);
    }

    // Draws with the shape colour on black and reads the texels back.
    template <typename Draw>
    void drawShape(bool filled, Draw draw) {
        target.begin();
        ofClear(0, 255);
        filled ? ofFill() : ofNoFill();
        ofSetColor(shapeColor);
        draw();
        target.end();
        texels = readTexels(target);
    }

    // Either the shape colour or black; anything else fails the test.
    bool lit(int x, int y) const {
        const Texel t = texelAt(texels, kTargetWidth, x, y);
        const bool isShape = std::fabs(t.r - shapeColor.r / 255.f) <= kColorTolerance &&
                             std::fabs(t.g - shapeColor.g / 255.f) <= kColorTolerance &&
                             std::fabs(t.b - shapeColor.b / 255.f) <= kColorTolerance;
        const bool isBlack = t.r == 0.f && t.g == 0.f && t.b == 0.f;
        EXPECT_TRUE(isShape || isBlack)
            << "pixel " << x << "," << y << " is " << t.r << "," << t.g << "," << t.b;
        return isShape;
    }

    ofFbo target;
    std::vector<float> texels;
};

struct RectangleCase {
    const char* name;
    float x, y, w, h;
};

class FilledRectangleTest : public GraphicsShapesTest,
                            public testing::WithParamInterface<RectangleCase> {};

// Filled, a rectangle covers exactly the pixels whose centres lie inside it; a centre on
// an edge goes either way under the GL's tie-breaking rule, so those are not judged.
TEST_P(FilledRectangleTest, CoversThePixelsWhoseCentresLieInside) {
    const RectangleCase r = GetParam();
    drawShape(true, [&] { ofDrawRectangle(ofRectangle(r.x, r.y, r.w, r.h)); });
    int covered = 0;
    for (int y = 0; y < kTargetHeight; ++y) {
        for (int x = 0; x < kTargetWidth; ++x) {
            const float cx = x + 0.5f, cy = y + 0.5f;
            const float left = std::min(r.x, r.x + r.w), right = std::max(r.x, r.x + r.w);
            const float top = std::min(r.y, r.y + r.h), bottom = std::max(r.y, r.y + r.h);
            if (cx == left || cx == right || cy == top || cy == bottom) continue;
            const bool inside = cx > left && cx < right && cy > top && cy < bottom;
            EXPECT_EQ(lit(x, y), inside) << "pixel " << x << "," << y;
            covered += inside;
        }
    }
    EXPECT_GT(covered, 0);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, FilledRectangleTest,
                         testing::Values(RectangleCase{"WholePixels", 4, 6, 20, 10},
                                         RectangleCase{"Fractions", 3.3f, 2.7f, 11.1f, 7.6f},
                                         RectangleCase{"NegativeSize", 30, 30, -12, -9},
                                         RectangleCase{"OffTheCorner", -5, -5, 12, 12}),
                         [](const testing::TestParamInfo<RectangleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(GraphicsShapesTest, OutlinedRectangleDrawsItsRimOnly) {
    // Edges along pixel centres, so each edge lights one row or column of pixels.
    drawShape(false, [] { ofDrawRectangle(4.5f, 6.5f, 20, 10); });
    for (int x = 6; x <= 22; ++x) {
        EXPECT_TRUE(lit(x, 6)) << x;
        EXPECT_TRUE(lit(x, 16)) << x;
    }
    for (int y = 8; y <= 14; ++y) {
        EXPECT_TRUE(lit(4, y)) << y;
        EXPECT_TRUE(lit(24, y)) << y;
    }
    for (int y = 8; y <= 14; ++y) {
        for (int x = 6; x <= 22; ++x) EXPECT_FALSE(lit(x, y)) << x << "," << y;
    }
}

// A line along pixel centres lights the pixels between its ends, one pixel wide, filled
// or not; only the end pixels depend on the GL's rule for where a line starts and stops.
TEST_F(GraphicsShapesTest, LineLightsOnePixelWideRunBetweenItsEnds) {
    for (const bool filled : {true, false}) {
        drawShape(filled, [] {
            ofDrawLine(5.5f, 10.5f, 30.5f, 10.5f);
            ofDrawLine(40.5f, 3.5f, 40.5f, 33.5f);
        });
        for (int x = 6; x <= 29; ++x) {
            EXPECT_TRUE(lit(x, 10)) << x;
            EXPECT_FALSE(lit(x, 9) || lit(x, 11)) << x;
        }
        EXPECT_FALSE(lit(4, 10) || lit(32, 10));
        for (int y = 4; y <= 32; ++y) {
            EXPECT_TRUE(lit(40, y)) << y;
            EXPECT_FALSE(lit(39, y) || lit(41, y)) << y;
        }
    }
}

// The circle is a polygon inscribed in it (20 sides by default), so every pixel centre
// nearer than the polygon's inner radius, r cos(pi / 20), is lit and every one farther
// than r is not; the thin ring between depends on where the polygon's edges run.
TEST_F(GraphicsShapesTest, FilledCircleCoversItsDiscUpToThePolygonsEdges) {
    const float cx = 20.3f, cy = 18.6f, radius = 12.f;
    drawShape(true, [&] { ofDrawCircle(cx, cy, radius); });
    const float inner = radius * std::cos(static_cast<float>(M_PI) / 20.f);
    int covered = 0;
    for (int y = 0; y < kTargetHeight; ++y) {
        for (int x = 0; x < kTargetWidth; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (d < inner - 0.01f) {
                EXPECT_TRUE(lit(x, y)) << x << "," << y;
            } else if (d > radius + 0.01f) {
                EXPECT_FALSE(lit(x, y)) << x << "," << y;
            }
            covered += d < inner;
        }
    }
    EXPECT_GT(covered, 300);
}

TEST_F(GraphicsShapesTest, OutlinedCircleLeavesItsInsideEmpty) {
    drawShape(false, [] { ofDrawCircle(20, 20, 15); });
    EXPECT_FALSE(lit(20, 20));
    EXPECT_FALSE(lit(14, 24));
    int rim = 0;
    for (int x = 0; x < kTargetWidth; ++x) rim += lit(x, 20);
    EXPECT_GE(rim, 2);
}

}  // namespace
