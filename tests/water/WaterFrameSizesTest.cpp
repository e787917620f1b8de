#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "WaterTestSupport.h"
#include "ofMain.h"

namespace {

using waterModel::RgbaImage;
using waterModel::WaterModel;

// The sizes the water is measured at, and one with odd sides, where the last row and
// column and the quads' split into powers of two are most likely to go wrong.
struct FrameSize {
    const char* name;
    int width, height;
};

void PrintTo(const FrameSize& size, std::ostream* out) {
    *out << size.name;
}

const FrameSize kFrameSizes[] = {
    {"W640x480", 640, 480},
    {"W640x640", 640, 640},
    {"W1920x1080", 1920, 1080},
    {"W641x479", 641, 479},
};

// Four steps: the first since the water started, which keeps its current field, and then
// each of the three ways the roles rotate over the framebuffers.
constexpr int kSteps = 4;

class WaterFrameSizesTest : public WaterTest, public testing::WithParamInterface<FrameSize> {
protected:
    // Loads an opaque picture of the case's size into `water` and raises a few texels: in
    // the middle, at both corners and on an edge.
    void loadAndPaint(ofxWater& water) {
        const FrameSize size = GetParam();
        if (!pictureWritten_) writePicture("frame.png", size.width, size.height);
        pictureWritten_ = true;
        water.loadBackground("frame.png");
        ASSERT_TRUE(water.isPictureOpaque());
        for (const auto& dot : dots()) paintTexel(water, dot[0], dot[1]);
    }

    std::vector<std::array<int, 2>> dots() const {
        const FrameSize size = GetParam();
        return {{size.width / 2, size.height / 2},
                {0, 0},
                {size.width - 1, size.height - 1},
                {size.width - 1, size.height / 3}};
    }

private:
    bool pictureWritten_ = false;
};

// The model orders every sum as the programs do, so the steps agree to the last bit on
// llvmpipe; one unit in the last place of the field's largest value is left for a GL that
// fuses one operation of the step. The render is within kDisplacedFetchBound (its
// comment says why). Over an opaque picture the render writes without blending and
// without its clear, so this also holds that leaving them out changed no value.
TEST_P(WaterFrameSizesTest, EveryStepAndRenderMatchesTheModel) {
    ofxWater water;
    loadAndPaint(water);
    WaterModel model(GetParam().width, GetParam().height);
    model.loadPicture(asImage(water.inputBuffers[0]));
    for (const auto& dot : dots()) model.paint(dot[0], dot[1], 1.f);
    for (int step = 1; step <= kSteps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        water.update();
        model.update(0);
        float scale = 1.f;
        for (float v : model.bounce().pixels()) scale = std::max(scale, std::fabs(v));
        EXPECT_LE(largestDifference(readTexels(water.inputBuffers[1]), model.bounce().pixels()),
                  scale * 1.2e-7f);
        EXPECT_LE(largestDifference(readTexels(water.inputBuffers[2]), model.rendered().pixels()),
                  kDisplacedFetchBound);
    }
}

// What draw() puts into an 8-bit target, away from its corner as a fitted picture lies.
std::vector<float> drawnBytes(ofxWater& water, ofFbo& target) {
    target.begin();
    ofClear(0, 255);
    ofSetColor(255);
    water.draw(2, 1);
    target.end();
    return readTexels(target);
}

// Rendering straight into the target drawn into gives every byte that drawing the float
// render gives, frame after frame, with the target's blending on as in the demo.
TEST_P(WaterFrameSizesTest, RenderingOnDrawGivesTheBytesOfDrawingTheFloatRender) {
    const FrameSize size = GetParam();
    ofxWater rendered, onDraw;
    loadAndPaint(rendered);
    loadAndPaint(onDraw);
    onDraw.setRenderOnDraw(true);
    ofFbo renderedTarget, onDrawTarget;
    renderedTarget.allocate(size.width + 2, size.height + 1, GL_RGBA);
    onDrawTarget.allocate(size.width + 2, size.height + 1, GL_RGBA);
    const std::vector<float> untouchedOutput = readTexels(onDraw.inputBuffers[2]);
    for (int step = 1; step <= kSteps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        rendered.update();
        onDraw.update();
        EXPECT_EQ(drawnBytes(onDraw, onDrawTarget), drawnBytes(rendered, renderedTarget));
    }
    EXPECT_EQ(readTexels(onDraw.inputBuffers[2]), untouchedOutput)
        << "straight into the target, the float render is never written";
    EXPECT_TRUE(ofGetStyle().blendingMode == OF_BLENDMODE_ALPHA && glIsEnabled(GL_BLEND));
}

INSTANTIATE_TEST_SUITE_P(Sizes, WaterFrameSizesTest, testing::ValuesIn(kFrameSizes),
                         [](const testing::TestParamInfo<FrameSize>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
