#include <gtest/gtest.h>

#include <string>

#include "HeadlessGL.h"
#include "KelvraTestSupport.h"
#include "ofMain.h"

namespace {

constexpr int kSide = 16;
constexpr Texel kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlack{0, 0, 0, 1};

// The square (x0, y0)-(x1, y1) at height z in the current colour; a larger z is nearer
// the eye, and the default depth test keeps the nearer of two.
void drawSquare(float x0, float y0, float x1, float y1, float z) {
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}

// Where depth testing is turned on, relative to the bracket and its clear.
enum class TurnedOn { BeforeBegin, AfterTheClear, RawGLBeforeBegin };

struct DepthCase {
    const char* name;
    TurnedOn when;
};

class FboDepthTest : public testing::TestWithParam<DepthCase> {
protected:
    void SetUp() override { resetKitState(); }
    void TearDown() override {
        ofDisableDepthTest();
        resetKitState();
    }

    // One frame: clear, a red square near the eye, then a green one behind it that
    // overlaps it on the right.
    void drawFrame(ofFbo& fbo, TurnedOn when) {
        if (when == TurnedOn::BeforeBegin) ofEnableDepthTest();
        if (when == TurnedOn::RawGLBeforeBegin) glEnable(GL_DEPTH_TEST);
        fbo.begin();
        ofClear(0, 255);
        if (when == TurnedOn::AfterTheClear) ofEnableDepthTest();
        ofSetColor(255, 0, 0, 255);
        drawSquare(2, 2, 10, 10, 1);
        ofSetColor(0, 255, 0, 255);
        drawSquare(6, 2, 14, 10, 0);
        fbo.end();
        ofDisableDepthTest();
    }
};

// The depth buffer exists, was cleared to the far plane, keeps the nearer square where
// they overlap, and is cleared again by the next frame's clear: otherwise the first
// frame's red square would hide the second frame's green one, drawn alone.
TEST_P(FboDepthTest, AProgramThatTestsDepthGetsAClearedDepthBuffer) {
    ofFbo fbo;
    fbo.allocate(kSide, kSide, GL_RGBA32F_ARB);
    EXPECT_FALSE(fbo.hasDepthStencil());
    drawFrame(fbo, GetParam().when);
    EXPECT_TRUE(fbo.hasDepthStencil());
    std::vector<float> texels = readTexels(fbo);
    auto expectTexel = [&](int x, int y, const Texel& expected) {
        const Texel t = texelAt(texels, kSide, x, y);
        EXPECT_TRUE(t.r == expected.r && t.g == expected.g && t.b == expected.b)
            << "(" << x << ", " << y << ") is " << t.r << " " << t.g << " " << t.b;
    };
    expectTexel(4, 5, kRed);     // red alone
    expectTexel(8, 5, kRed);     // both: the red one is nearer
    expectTexel(13, 5, kGreen);  // green alone
    expectTexel(8, 13, kBlack);  // neither

    fbo.begin();
    ofClear(0, 255);
    ofEnableDepthTest();
    ofSetColor(0, 255, 0, 255);
    drawSquare(6, 2, 14, 10, 0);
    fbo.end();
    texels = readTexels(fbo);
    expectTexel(8, 5, kGreen);
}

INSTANTIATE_TEST_SUITE_P(Cases, FboDepthTest,
                         testing::Values(DepthCase{"BeforeBegin", TurnedOn::BeforeBegin},
                                         DepthCase{"AfterTheClear", TurnedOn::AfterTheClear},
                                         DepthCase{"RawGLBeforeBegin", TurnedOn::RawGLBeforeBegin}),
                         [](const testing::TestParamInfo<DepthCase>& info) {
                             return std::string(info.param.name);
                         });

// A stencil buffer made on first use holds the stencil clear value, 0, everywhere: only
// where the first square wrote 1 does the second, tested for 1, show.
TEST(FboStencil, AStencilBufferMadeOnFirstUseStartsCleared) {
    resetKitState();
    ofFbo fbo;
    fbo.allocate(kSide, kSide, GL_RGBA32F_ARB);
    glEnable(GL_STENCIL_TEST);
    fbo.begin();
    ofClear(0, 255);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    drawSquare(2, 2, 8, 8, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    ofSetColor(0, 255, 0, 255);
    drawSquare(0, 0, kSide, kSide, 0);
    fbo.end();
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    const std::vector<float> texels = readTexels(fbo);
    EXPECT_EQ(texelAt(texels, kSide, 4, 4).g, 1.f);
    EXPECT_EQ(texelAt(texels, kSide, 12, 12).g, 0.f);
    resetKitState();
}

// Framebuffers that never test depth or stencil hold no depth-stencil buffer.
TEST(FboStencil, AFramebufferDrawnWithoutTestsHasNoDepthStencilBuffer) {
    resetKitState();
    ofFbo fbo;
    fbo.allocate(kSide, kSide, GL_RGBA32F_ARB);
    GLint attached = -1;
    fbo.begin();
    ofClear(0, 255);
    drawSquare(2, 2, 8, 8, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &attached);
    fbo.end();
    EXPECT_FALSE(fbo.hasDepthStencil());
    EXPECT_EQ(attached, GL_NONE);
}

}  // namespace
