#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ofAppBaseWindow.h"

namespace kitDetail {
class ContextResources;
}  // namespace kitDetail

// A window in a browser page: an HTML canvas with a WebGL 2 context (GLES 3.0 with float
// colour buffers). The canvas's mouse, touch and keyboard events go to the kit's input
// entry points (the first touch acts as the left button); the title is the document's,
// shown once per animation frame; the loop runs one update and one frame per animation
// frame the browser gives.
//
// Without WebGL 2 or float colour buffers set-up ends the program with one line saying
// so. Escape ends the application as on the desktop: the loop stops, the canvas keeps
// the last frame.
//
// A run can be made repeatable, as the headless window's: a set number of frames on a
// clock that advances by a fixed step, input worked out frame by frame by a hook, and the
// canvas's own events ignored.
class ofAppCanvasWindow : public ofAppBaseWindow {
public:
    // The canvas is found by a CSS selector.
    explicit ofAppCanvasWindow(std::string canvasSelector = "#canvas");
    ~ofAppCanvasWindow() override;
    ofAppCanvasWindow(const ofAppCanvasWindow&) = delete;
    ofAppCanvasWindow& operator=(const ofAppCanvasWindow&) = delete;

    void setupOpenGL(int width, int height, int screenMode) override;
    void installCallbacks() override;
    // Hands the loop to the browser and returns to it at once; the frames then come from
    // its animation frames, until an ending is asked for or the set frames are done.
    void runAppViaInfiniteLoop(ofBaseApp* app) override;
    void releaseContextResources() override;

    void setWindowShape(int width, int height) override;
    void setWindowTitle(const std::string& title) override;
    int getWidth() const override { return width_; }
    int getHeight() const override { return height_; }

    // Keeps what is drawn after it is shown, so a page can read a finished run's canvas.
    // Before setupOpenGL only.
    void setPreserveDrawing(bool preserves) { preservesDrawing_ = preserves; }
    // 0: frames until the end is asked for; else this many, then the loop stops.
    void setFrameCount(int frames) { frameCount_ = frames; }
    // As ofAppHeadlessWindow::setFixedTimeStep; 0 keeps the system clock.
    void setFixedTimeStep(double seconds) { fixedTimeStep_ = seconds; }
    // Called with the frame's number before its update(); a window with this hook takes
    // its input from it and ignores the canvas's events.
    void setBeforeUpdate(std::function<void(int frame)> hook) { beforeUpdate_ = std::move(hook); }
    // Called after each frame has been displayed, with that frame's number.
    void setAfterDisplay(std::function<void(int frame)> hook) { afterDisplay_ = std::move(hook); }
    // Called once the loop has stopped: the set frames are done or the end was asked for.
    void setOnStop(std::function<void()> hook) { onStop_ = std::move(hook); }

    // Runs this many frames (update, draw) back to back now, each finished (glFinish and a
    // read of one pixel, which WebGL cannot answer before the frame is done) as the
    // desktop's bench finishes its frames, and gives each one's milliseconds by
    // the browser's clock. The animation-frame loop is held meanwhile.
    void timeFramesNow(int frames, std::vector<double>& milliseconds);

    // Holds the loop where it is (no updates, no frames) and lets it go on.
    void pause();
    void play();

    // Stops the loop, ends the application (its exit() and destruction) and deletes the
    // kit's GL objects and the context; the page may then remove the canvas.
    void stop();

    // One turn of the loop; the browser calls it through the window's animation frames.
    void step();

private:
    void removeCallbacks();
    void listenToEvents(bool listening);
    void showTitle();
    bool scripted() const { return static_cast<bool>(beforeUpdate_); }

    std::string selector_;
    std::string title_, shownTitle_;
    int context_ = 0;
    std::unique_ptr<kitDetail::ContextResources> resources_;
    int width_ = 0, height_ = 0;
    bool preservesDrawing_ = false;
    bool running_ = false;
    int frameCount_ = 0;
    int frame_ = 0;
    double fixedTimeStep_ = 0;
    long long clockTicks_ = 0;
    std::function<void(int)> beforeUpdate_;
    std::function<void(int)> afterDisplay_;
    std::function<void()> onStop_;
};
