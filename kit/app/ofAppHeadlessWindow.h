#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../gl/ofFbo.h"
#include "../utils/ofHooks.h"
#include "ofAppBaseWindow.h"
#include "ofEglContext.h"

namespace kitDetail {
class ContextResources;
}  // namespace kitDetail
// A window without a display: an EGL surfaceless context whose "window" is an RGBA8
// framebuffer of the window's size, laid out like a real window's (rows counted from
// the top) and readable at any time. Tests and tools run the kit's loop on it.
//
// ofRunApp on this window runs a set number of frames and returns, after the
// application's exit() and destruction, so one process can run apps one after another.
// Frame f is the one during whose update() ofGetFrameNum() is f. Scripted events for
// frame f are delivered before that update(), so pointer events for frame 0 come before
// the first frame is displayed and are ignored like any other early pointer event.
class ofAppHeadlessWindow : public ofAppBaseWindow {
public:
    ofAppHeadlessWindow();
    ~ofAppHeadlessWindow() override;
    ofAppHeadlessWindow(const ofAppHeadlessWindow&) = delete;
    ofAppHeadlessWindow& operator=(const ofAppHeadlessWindow&) = delete;

    // Creates the context on the first call (a start-up failure ends the program with
    // one line and status 1); later calls make this window's context and resources the
    // kit's again.
    void setupOpenGL(int width, int height, int screenMode) override;
    void installCallbacks() override;
    void runAppViaInfiniteLoop(ofBaseApp* app) override;
    void releaseContextResources() override;

    void setWindowShape(int width, int height) override;
    void setWindowTitle(const std::string& title) override;
    int getWidth() const override { return width_; }
    int getHeight() const override { return height_; }
    const std::string& getWindowTitle() const { return title_; }

    // How many frames the next run displays. A hook that sets it during a run changes the
    // run under way: setting it to 0 ends the run after the frame being displayed.
    void setFrameCount(int frames) { frameCount_ = frames; }
    // A clock that advances by exactly this many seconds before each frame's update(),
    // driving ofGetElapsedTimef and the frame-rate estimate; 0 keeps the system clock. On
    // such a clock a frame rate set with ofSetFrameRate waits for nothing: the step is
    // the time between frames.
    void setFixedTimeStep(double seconds) { fixedTimeStep_ = seconds; }

    void addPointerMove(int frame, int x, int y);
    void addPointerDrag(int frame, int x, int y, int button);
    void addPointerPress(int frame, int x, int y, int button);
    void addPointerRelease(int frame, int x, int y, int button);
    void addKeyPress(int frame, int key);
    void addKeyRelease(int frame, int key);

    // Called with the frame's number before its update(), after its scripted events: for
    // input worked out frame by frame instead of scripted up front. Hooks stack: each
    // added one runs, in the order they were added, until its handle goes.
    [[nodiscard]] ofHookHandle addBeforeUpdate(std::function<void(int frame)> hook) {
        return beforeUpdate_.add(std::move(hook));
    }
    // Called after each frame has been displayed, with that frame's number.
    [[nodiscard]] ofHookHandle addAfterDisplay(std::function<void(int frame)> hook) {
        return afterDisplay_.add(std::move(hook));
    }
    // The window's own one of each, beside the added ones: a hook set replaces the one
    // set before it, and an empty one removes it.
    void setBeforeUpdate(std::function<void(int frame)> hook) {
        ownBeforeUpdate_ = hook ? addBeforeUpdate(std::move(hook)) : ofHookHandle();
    }
    void setAfterDisplay(std::function<void(int frame)> hook) {
        ownAfterDisplay_ = hook ? addAfterDisplay(std::move(hook)) : ofHookHandle();
    }

    // Forgets the script, every hook and the clock step, and sets one frame per run.
    void clearRunSettings();

    // The window's pixels as 8-bit RGBA, top row first.
    void readPixels(std::vector<unsigned char>& rgba) const;

private:
    enum class EventKind {
        PointerMove,
        PointerDrag,
        PointerPress,
        PointerRelease,
        KeyPress,
        KeyRelease
    };
    struct ScriptedEvent {
        int frame;
        EventKind kind;
        int x, y, buttonOrKey;
    };

    void createContext();
    void resizeFramebuffer(int width, int height);
    void addEvent(const ScriptedEvent& event);
    void deliverEvents(int frame) const;

    ofEglContext context_;
    std::unique_ptr<kitDetail::ContextResources> resources_;
    ofFbo framebuffer_;
    int width_ = 0, height_ = 0;
    std::string title_;

    int frameCount_ = 1;
    double fixedTimeStep_ = 0;
    long long clockTicks_ = 0;
    std::vector<ScriptedEvent> script_;
    ofHookList<void(int)> beforeUpdate_;
    ofHookList<void(int)> afterDisplay_;
    ofHookHandle ownBeforeUpdate_, ownAfterDisplay_;
};
