#include <string>
#include <vector>

#include "WaterTestSupport.h"
#include "ofMain.h"

namespace {

using testPictures::PngLayout;

class WaterOpaqueDrawTest : public WaterTest {
protected:
    // Loads the picture and lets a few ripples spread over it.
    void load(PngLayout layout) {
        writePicture("picture.png", kWidth, kHeight, layout);
        water.loadBackground("picture.png");
        ASSERT_EQ(water.inputCount, 3);
        paintTexel(water, 18, 11);
        for (int step = 0; step < 6; ++step) water.update();
    }

    // The window over a coloured background after `draw`, with the caller's alpha blending on.
    template <typename Draw>
    std::vector<unsigned char> windowAfter(const Draw& draw) {
        ofClear(60, 90, 120, 255);
        ofSetColor(255, 255);
        draw();
        return readWindow();
    }

    // The rendered picture drawn by hand, as draw() always drew it.
    std::vector<unsigned char> drawnByHand(bool blending) {
        if (!blending) ofDisableAlphaBlending();
        const std::vector<unsigned char> window = windowAfter([this] {
            water.inputBuffers[2].draw(3, 4, static_cast<float>(kWidth),
                                       static_cast<float>(kHeight));
        });
        ofEnableAlphaBlending();
        return window;
    }

    ofxWater water;
};

size_t differingBytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    EXPECT_EQ(a.size(), b.size());
    size_t count = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) count += a[i] != b[i];
    return count;
}

// Over an opaque picture draw() leaves blending out, and the window is what the blended
// draw gave, byte for byte; the caller's blending is on again afterwards.
TEST_F(WaterOpaqueDrawTest, AnOpaquePictureDrawsUnblendedToTheSamePixels) {
    load(PngLayout::Rgb);
    EXPECT_TRUE(water.isPictureOpaque());
    const std::vector<unsigned char> byDraw = windowAfter([this] { water.draw(3, 4); });
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(ofGetStyle().blendingMode, OF_BLENDMODE_ALPHA);
    EXPECT_EQ(differingBytes(byDraw, drawnByHand(true)), 0u);
}

// A picture with transparent pixels reaches its input composited over black once, so it
// is opaque there and draw() leaves blending out as for any opaque picture, to the blended
// draw's bytes. An opaque picture drawn in a translucent colour is blended as before: there
// blending changes the window, and draw() still gives its result.
TEST_F(WaterOpaqueDrawTest, ATranslucentPictureIsOpaqueOnceCompositedAndATranslucentColourBlends) {
    load(PngLayout::Rgba);
    EXPECT_TRUE(water.isPictureOpaque());
    const std::vector<unsigned char> blended = drawnByHand(true);
    EXPECT_EQ(differingBytes(blended, drawnByHand(false)), 0u) << "composited over black once";
    EXPECT_EQ(differingBytes(windowAfter([this] { water.draw(3, 4); }), blended), 0u);

    ofxWater opaque;
    ofSetColor(255, 128);
    writePicture("opaque.png", kWidth, kHeight, PngLayout::Rgb);
    opaque.loadBackground("opaque.png");
    EXPECT_FALSE(opaque.isPictureOpaque()) << "drawn in a translucent colour";
    ofSetColor(255, 255);
}

// A picture painted into input 0 from outside may be anything, so it counts as not opaque.
TEST_F(WaterOpaqueDrawTest, PaintingIntoThePictureInputForgetsTheOpacity) {
    load(PngLayout::Rgb);
    ASSERT_TRUE(water.isPictureOpaque());
    water.begin(0);
    water.end(0);
    EXPECT_FALSE(water.isPictureOpaque());
}

// Where draw() cannot render straight into the window with the same values (a translucent
// colour, another size, a picture that may not be opaque), a water rendering on draw
// renders into input 2 first and draws that, to the bytes of a water rendering in update().
struct OnDrawCase {
    const char* name;
    int alpha;
    float scale;
    bool forgetOpacity;
};

void PrintTo(const OnDrawCase& c, std::ostream* out) {
    *out << c.name;
}

class RenderOnDrawTest : public WaterOpaqueDrawTest,
                         public testing::WithParamInterface<OnDrawCase> {};

TEST_P(RenderOnDrawTest, ElsewhereDrawsTheFloatRenderItMakesFirst) {
    const OnDrawCase c = GetParam();
    load(PngLayout::Rgb);
    ofxWater onDraw;
    onDraw.setRenderOnDraw(true);
    onDraw.loadBackground("picture.png");
    paintTexel(onDraw, 18, 11);
    for (int step = 0; step < 6; ++step) onDraw.update();
    if (c.forgetOpacity) {
        for (ofxWater* w : {&water, &onDraw}) {
            w->begin(0);
            w->end(0);
            w->update();
        }
    }
    const auto drawn = [&](ofxWater& w) {
        return windowAfter([&] {
            ofSetColor(255, c.alpha);
            w.draw(3, 4, kWidth * c.scale, kHeight * c.scale);
        });
    };
    EXPECT_EQ(differingBytes(drawn(onDraw), drawn(water)), 0u);
    EXPECT_EQ(
        largestDifference(readTexels(onDraw.inputBuffers[2]), readTexels(water.inputBuffers[2])),
        0.f);
}

INSTANTIATE_TEST_SUITE_P(Draws, RenderOnDrawTest,
                         testing::Values(OnDrawCase{"TranslucentColour", 128, 1.f, false},
                                         OnDrawCase{"TwiceTheSize", 255, 2.f, false},
                                         OnDrawCase{"PictureNotOpaque", 255, 1.f, true}),
                         [](const testing::TestParamInfo<OnDrawCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
