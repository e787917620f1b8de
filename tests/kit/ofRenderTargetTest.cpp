#include <gtest/gtest.h>

#include <array>

#include "HeadlessGL.h"
#include "detail/ofRenderTarget.h"
#include "ofMain.h"

namespace {

class RenderTargetTest : public testing::Test {
protected:
    void SetUp() override { resetKitState(); }
    void TearDown() override { resetKitState(); }
};

std::array<GLint, 4> viewport() {
    std::array<GLint, 4> box{};
    glGetIntegerv(GL_VIEWPORT, box.data());
    return box;
}

GLint boundFramebuffer() {
    GLint name = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
    return name;
}

// The window is resized while a framebuffer is begun on top of it (an application
// resizing in update(), or the window system, in the middle of a bracket): ending the
// bracket must bind the window as it is now, not as it was when the bracket began.
TEST_F(RenderTargetTest, EndingABracketAfterAResizeBindsTheWindowAsItIsNow) {
    ofAppHeadlessWindow& window = headlessWindow();
    ofFbo framebuffer;
    framebuffer.allocate(32, 32);
    window.setWindowShape(640, 480);
    const std::array<GLint, 4> atFullSize = viewport();

    framebuffer.begin();
    window.setWindowShape(300, 200);
    framebuffer.end();

    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(kitDetail::getWindowTarget().framebuffer));
    EXPECT_EQ(kitDetail::getCurrentTarget().width, 300);
    EXPECT_EQ(kitDetail::getCurrentTarget().height, 200);
    // The kit's window viewport spans the next powers of two, anchored at the top-left.
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 200 - 256, 512, 256}));
    EXPECT_NE(viewport(), atFullSize);

    // And what is drawn there lands where the window's own coordinates say.
    ofSetupScreen();
    ofClear(0, 255);
    ofSetColor(255);
    ofEllipse(150, 100, 40, 40);
    std::vector<unsigned char> rgba;
    window.readPixels(rgba);
    ASSERT_EQ(rgba.size(), 300u * 200u * 4u);
    EXPECT_EQ(rgba[(100 * 300 + 150) * 4], 255);
    EXPECT_EQ(rgba[(10 * 300 + 10) * 4], 0);
}

}  // namespace
