#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HeadlessGL.h"
#include "ofMain.h"

namespace {

class GraphicsTest : public testing::Test {
protected:
    void SetUp() override { resetKitState(); }
};

// Signed distance from the point to the directed edge a -> b (positive on the left).
double sideOf(double px, double py, double ax, double ay, double bx, double by) {
    const double ex = bx - ax, ey = by - ay;
    return (ex * (py - ay) - ey * (px - ax)) / std::hypot(ex, ey);
}

// Whether the pixel centre lies inside the regular 20-gon inscribed in the circle, with
// its first vertex on the positive x axis; `margin` reports how close it came to an edge.
bool insideTwentyGon(double px, double py, double cx, double cy, double radius, double& margin) {
    margin = 1e9;
    bool inside = true;
    for (int i = 0; i < 20; ++i) {
        const double a0 = 2 * M_PI * i / 20, a1 = 2 * M_PI * (i + 1) / 20;
        const double d = sideOf(px, py, cx + radius * std::cos(a0), cy + radius * std::sin(a0),
                                cx + radius * std::cos(a1), cy + radius * std::sin(a1));
        margin = std::min(margin, std::fabs(d));
        inside = inside && d > 0;
    }
    return inside;
}

TEST_F(GraphicsTest, TheDiscCoversThePixelsOfATwentySidedPolygon) {
    for (auto [cx, cy] : {std::pair{200.f, 150.f}, std::pair{0.f, 0.f}, std::pair{33.3f, 41.7f}}) {
        ofFbo fbo;
        fbo.allocate(240, 180, GL_RGBA32F_ARB);
        fbo.begin();
        ofClear(0, 255);
        ofFill();
        ofSetColor(255);
        ofEllipse(cx, cy, 10, 10);
        fbo.end();
        const std::vector<float> texels = readTexels(fbo);
        int covered = 0;
        for (int y = 0; y < 180; ++y) {
            for (int x = 0; x < 240; ++x) {
                double margin;
                const bool expected = insideTwentyGon(x + 0.5, y + 0.5, cx, cy, 5.0, margin);
                // A centre within a hair of an edge may go either way under the GL's
                // tie-breaking rule; the polygon's own geometry only decides the rest.
                if (margin < 1e-4) continue;
                const bool lit = texelAt(texels, 240, x, y).r == 1.f;
                EXPECT_EQ(lit, expected) << "pixel " << x << "," << y << " centre " << cx;
                covered += lit;
            }
        }
        EXPECT_GT(covered, 0);
    }
}

TEST_F(GraphicsTest, OutlineModeDrawsOnlyTheRim) {
    ofFbo fbo;
    fbo.allocate(40, 40, GL_RGBA32F_ARB);
    fbo.begin();
    ofClear(0, 255);
    ofNoFill();
    ofEllipse(20, 20, 30, 30);
    fbo.end();
    const std::vector<float> texels = readTexels(fbo);
    EXPECT_EQ(texelAt(texels, 40, 20, 20).r, 0.f);
    float rim = 0;
    for (int x = 0; x < 40; ++x) rim += texelAt(texels, 40, x, 20).r;
    EXPECT_GE(rim, 2.f);
}

TEST_F(GraphicsTest, AlphaBlendingMixesBySourceAlpha) {
    ofFbo fbo;
    fbo.allocate(20, 20, GL_RGBA32F_ARB);
    ofEnableAlphaBlending();
    fbo.begin();
    ofClear(0, 255);
    ofSetColor(255, 255, 255, 51);  // alpha 0.2
    ofEllipse(10, 10, 10, 10);
    fbo.end();
    const Texel t = texelAt(readTexels(fbo), 20, 10, 10);
    const float alpha = 51.f / 255.f;
    EXPECT_FLOAT_EQ(t.r, alpha);                                // 1 * a + 0 * (1 - a)
    EXPECT_FLOAT_EQ(t.a, alpha * alpha + 1.f * (1.f - alpha));  // alpha is blended too
}

TEST_F(GraphicsTest, PopStyleRestoresColourFillAndBlending) {
    ofEnableAlphaBlending();
    ofSetColor(10, 20, 30, 40);
    ofPushStyle();
    ofSetColor(200);
    ofNoFill();
    ofDisableAlphaBlending();
    ofPopStyle();
    EXPECT_EQ(ofGetStyle().color, ofColor(10, 20, 30, 40));
    EXPECT_EQ(ofGetStyle().fill, OF_FILLED);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_FLOAT_EQ(current[0], 10.f / 255.f);
    EXPECT_FLOAT_EQ(current[3], 40.f / 255.f);
}

TEST_F(GraphicsTest, BackgroundClearsNowAndBecomesTheAutomaticClearColour) {
    ofBackground(0, 255);
    std::vector<unsigned char> window = readWindow();
    EXPECT_EQ(window[0], 0);
    EXPECT_EQ(window[3], 255);
    ofBackground(ofColor(30, 60, 90, 255));
    ofClear(0, 0);
    ofClearToBackground();
    window = readWindow();
    EXPECT_EQ(window[0], 30);
    EXPECT_EQ(window[1], 60);
    EXPECT_EQ(window[2], 90);
    EXPECT_EQ(ofGetBackground(), ofColor(30, 60, 90, 255));
    ofBackground(0, 255);
}

}  // namespace
