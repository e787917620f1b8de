/*
 * Runs the kit's loop for a set number of frames on a framebuffer in an EGL context, with scripted
 * input and, if asked, a counted clock. Set-up creates the context once, then the framebuffer the
 * kit uses as its window target. Each pass of a run counts a tick, sends that frame's events,
 * calls the hooks and takes the loop through idle and display. The script and settings are not
 * used up by a run, so the next one plays them again unless they are changed.
 */
#include "ofAppHeadlessWindow.h"

#include <algorithm>

#include "../detail/ofContextResources.h"
#include "../detail/ofMainLoop.h"
#include "../detail/ofRenderTarget.h"
#include "../detail/ofStartUpFailure.h"
#include "../detail/ofTimeHooks.h"
#include "../detail/ofWindowPixels.h"
#include "../gl/ofGLCapabilities.h"
#include "../graphics/ofGraphics.h"
#include "ofInputEvents.h"

ofAppHeadlessWindow::ofAppHeadlessWindow() = default;

ofAppHeadlessWindow::~ofAppHeadlessWindow() {
    // The window's GL objects go first, in their own context, whichever is current now.
    context_.makeCurrent();
    // context_ is declared before both of these members, so it is destroyed after them.
    framebuffer_ = ofFbo();
    resources_.reset();
}

void ofAppHeadlessWindow::setupOpenGL(int w, int h, int /*screenMode*/) {
    if (context_.isCreated()) {
        context_.makeCurrent();
    } else {
        // ofEglContext::create() leaves the new context current, so this branch needs no
        // makeCurrent() on it.
        createContext();
    }
    resources_->makeCurrent();
    // Not setWindowShape(), which returns early on an equal size: even then the kit's window
    // target has to point at this window's framebuffer again.
    resizeFramebuffer(w, h);
    ofClearToBackground();
}

// ofRunApp() calls this just before std::exit(), which does not destroy local variables, so a
// window held in one would not reach its destructor.
void ofAppHeadlessWindow::releaseContextResources() {
    context_.makeCurrent();
    resources_.reset();
}

void ofAppHeadlessWindow::createContext() {
    std::string reason;
    if (!context_.create(reason)) kitDetail::failStartUp(reason);
    // The check asks the GL itself, so it has to follow create(), which makes the context current.
    const std::string missing = ofMissingGLCapabilities();
    if (!missing.empty()) kitDetail::failStartUp("headless GL: " + missing);
    resources_ = std::make_unique<kitDetail::ContextResources>();
}

void ofAppHeadlessWindow::installCallbacks() {
    clockTicks_ = 0;
    if (fixedTimeStep_ > 0) {
        // Multiplying a whole tick count avoids the rounding error that repeated adding gathers:
        // tick 3 at a step of 0.25 gives 0.75. The clock reads 0 while mainLoopStart() runs, as
        // ticks are counted only in the run itself.
        kitDetail::setClock([this] { return static_cast<double>(clockTicks_) * fixedTimeStep_; });
        // A real sleep would not move this clock forward, so it would only cost time.
        kitDetail::setSleeper([](double) {});
    }
}

void ofAppHeadlessWindow::runAppViaInfiniteLoop(ofBaseApp* /*app*/) {
    // frameCount_ is read again on each pass, so hooks can shorten or lengthen the run. A count of
    // 3 gives frames 0, 1 and 2; 0 or less gives none.
    for (int frame = 0; frame < frameCount_ && !kitDetail::mainLoopEndRequested(); ++frame) {
        // Counted first, so that a frame's events, hooks and update() share one time: with a step
        // of 0.5, frame 0 has 0.5 and frame 1 has 1.0.
        ++clockTicks_;
        deliverEvents(frame);
        beforeUpdate_.forEach([frame](const auto& hook) { hook(frame); });
        kitDetail::mainLoopIdle();
        kitDetail::mainLoopDisplay();
        afterDisplay_.forEach([frame](const auto& hook) {
            // Tested before each hook, because an earlier one may have asked for the end.
            if (!kitDetail::mainLoopEndRequested()) hook(frame);
        });
    }
    // The fixed clock's lambda holds this window's address, so it must not stay installed after
    // the run.
    kitDetail::setClock({});
    kitDetail::setSleeper({});
}

void ofAppHeadlessWindow::addPointerMove(int frame, int x, int y) {
    addEvent({frame, EventKind::PointerMove, x, y, 0});
}
void ofAppHeadlessWindow::addPointerDrag(int frame, int x, int y, int button) {
    addEvent({frame, EventKind::PointerDrag, x, y, button});
}
void ofAppHeadlessWindow::addPointerPress(int frame, int x, int y, int button) {
    addEvent({frame, EventKind::PointerPress, x, y, button});
}
void ofAppHeadlessWindow::addPointerRelease(int frame, int x, int y, int button) {
    addEvent({frame, EventKind::PointerRelease, x, y, button});
}
void ofAppHeadlessWindow::addKeyPress(int frame, int key) {
    addEvent({frame, EventKind::KeyPress, 0, 0, key});
}
void ofAppHeadlessWindow::addKeyRelease(int frame, int key) {
    addEvent({frame, EventKind::KeyRelease, 0, 0, key});
}

// Kept sorted by frame; events of one frame stay in the order they were added.
void ofAppHeadlessWindow::addEvent(const ScriptedEvent& event) {
    // The first event of a later frame: with frames 1, 2, 2, 5 in the script, a new event for
    // frame 2 goes in just before the 5.
    const auto later =
        std::upper_bound(script_.begin(), script_.end(), event.frame,
                         [](int frame, const ScriptedEvent& other) { return frame < other.frame; });
    script_.insert(later, event);
}

void ofAppHeadlessWindow::deliverEvents(int frame) const {
    struct ByFrame {
        bool operator()(const ScriptedEvent& e, int f) const { return e.frame < f; }
        bool operator()(int f, const ScriptedEvent& e) const { return f < e.frame; }
    };
    // The search relies on the order addEvent() keeps, and compares event with number both ways
    // round, hence the two operators. A frame without events gives an empty range.
    const auto [first, last] = std::equal_range(script_.begin(), script_.end(), frame, ByFrame{});
    // Handlers called from here must not add events: an insertion can invalidate these iterators.
    for (auto event = first; event != last; ++event) {
        const ScriptedEvent& e = *event;
        switch (e.kind) {
            case EventKind::PointerMove:
                ofNotifyMouseMoved(e.x, e.y);
                break;
            case EventKind::PointerDrag:
                ofNotifyMouseDragged(e.x, e.y, e.buttonOrKey);
                break;
            case EventKind::PointerPress:
                ofNotifyMousePressed(e.x, e.y, e.buttonOrKey);
                break;
            case EventKind::PointerRelease:
                ofNotifyMouseReleased(e.x, e.y, e.buttonOrKey);
                break;
            case EventKind::KeyPress:
                ofNotifyKeyPressed(e.buttonOrKey);
                break;
            case EventKind::KeyRelease:
                ofNotifyKeyReleased(e.buttonOrKey);
                break;
        }
    }
}

// The context, size and title stay as they are. Hooks whose handles are still held elsewhere go
// too.
void ofAppHeadlessWindow::clearRunSettings() {
    frameCount_ = 1;
    fixedTimeStep_ = 0;
    script_.clear();
    ownBeforeUpdate_ = ofHookHandle();
    ownAfterDisplay_ = ofHookHandle();
    beforeUpdate_.clear();
    afterDisplay_.clear();
}

void ofAppHeadlessWindow::resizeFramebuffer(int w, int h) {
    width_ = w;
    height_ = h;
    framebuffer_.allocate(w, h, GL_RGBA);
    kitDetail::setWindowTarget(framebuffer_.getFbo(), w, h);
}

void ofAppHeadlessWindow::setWindowShape(int w, int h) {
    if (w == width_ && h == height_) return;
    // The new size is stored before the application hears of it, so its windowResized() reads the
    // right ofGetWidth(), and asking for the same size there returns at once.
    resizeFramebuffer(w, h);
    ofNotifyWindowResized(w, h);
}

void ofAppHeadlessWindow::setWindowTitle(const std::string& newTitle) {
    title_ = newTitle;
}

void ofAppHeadlessWindow::readPixels(std::vector<unsigned char>& rgba) const {
    kitDetail::readWindowPixels(framebuffer_.getFbo(), width_, height_, rgba);
}
