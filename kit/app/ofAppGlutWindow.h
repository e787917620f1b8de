#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ofAppBaseWindow.h"

namespace kitDetail {
class ContextResources;
class XWindowWatch;
}  // namespace kitDetail

// A freeglut window: double-buffered RGBA with alpha and a depth buffer. Its callbacks
// drive the kit's loop; closing the window ends the application (exit() and destruction
// while the context is still there) and the program with status 0. Without a display, or
// with a GL that lacks what the kit needs, set-up ends the program with one line and
// status 1; so does the window's destruction by another program, or a lost X connection.
class ofAppGlutWindow : public ofAppBaseWindow {
public:
    ofAppGlutWindow();
    ~ofAppGlutWindow() override;
    ofAppGlutWindow(const ofAppGlutWindow&) = delete;
    ofAppGlutWindow& operator=(const ofAppGlutWindow&) = delete;

    void setupOpenGL(int width, int height, int screenMode) override;
    void installCallbacks() override;
    void runAppViaInfiniteLoop(ofBaseApp* app) override;
    void releaseContextResources() override;
    void requestRedisplay() override;
    void presentFrame() override;

    void setVerticalSync(bool sync) override;
    // The swap interval the window system has for the window (0: no wait, 1: every
    // refresh), or nothing when it offers no swap control.
    std::optional<int> getSwapInterval() const;

    void setWindowShape(int width, int height) override;
    void setWindowTitle(const std::string& title) override;
    int getWidth() const override { return width_; }
    int getHeight() const override { return height_; }

    // Called after draw() and before the swap, while the frame is in the back buffer.
    void setBeforeSwap(std::function<void()> hook) { beforeSwap_ = std::move(hook); }
    // The back buffer as 8-bit RGBA, top row first.
    void readPixels(std::vector<unsigned char>& rgba) const;

private:
    static void reshaped(int width, int height);

    int width_ = 0, height_ = 0;
    std::unique_ptr<kitDetail::XWindowWatch> watch_;
    std::unique_ptr<kitDetail::ContextResources> resources_;
    std::function<void()> beforeSwap_;
};
