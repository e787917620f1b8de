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
    context.makeCurrent();
    framebuffer = ofFbo();
    resources.reset();
}

void ofAppHeadlessWindow::setupOpenGL(int w, int h, int /*screenMode*/) {
    if (context.isCreated()) {
        context.makeCurrent();
    } else {
        createContext();
    }
    resources->makeCurrent();
    resizeFramebuffer(w, h);
    ofClearToBackground();
}

void ofAppHeadlessWindow::releaseContextResources() {
    context.makeCurrent();
    resources.reset();
}

void ofAppHeadlessWindow::createContext() {
    std::string reason;
    if (!context.create(reason)) ofFailStartUp(reason);
    const std::string missing = ofMissingGLCapabilities();
    if (!missing.empty()) ofFailStartUp("headless GL: " + missing);
    resources = std::make_unique<ofContextResources>();
}

void ofAppHeadlessWindow::installCallbacks() {
    clockTicks = 0;
    if (fixedTimeStep > 0) {
        ofSetClock([this] { return static_cast<double>(clockTicks) * fixedTimeStep; });
        ofSetSleeper([](double) {});
    }
}

void ofAppHeadlessWindow::runAppViaInfiniteLoop(ofBaseApp* /*app*/) {
    for (int frame = 0; frame < frameCount && !ofMainLoopEndRequested(); ++frame) {
        ++clockTicks;
        deliverEvents(frame);
        beforeUpdate.forEach([frame](const auto& hook) { hook(frame); });
        ofMainLoopIdle();
        ofMainLoopDisplay();
        afterDisplay.forEach([frame](const auto& hook) {
            if (!ofMainLoopEndRequested()) hook(frame);
        });
    }
    ofSetClock({});
    ofSetSleeper({});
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
    const auto later =
        std::upper_bound(script.begin(), script.end(), event.frame,
                         [](int frame, const ScriptedEvent& other) { return frame < other.frame; });
    script.insert(later, event);
}

void ofAppHeadlessWindow::deliverEvents(int frame) const {
    struct ByFrame {
        bool operator()(const ScriptedEvent& e, int f) const { return e.frame < f; }
        bool operator()(int f, const ScriptedEvent& e) const { return f < e.frame; }
    };
    const auto [first, last] = std::equal_range(script.begin(), script.end(), frame, ByFrame{});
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

void ofAppHeadlessWindow::clearRunSettings() {
    frameCount = 1;
    fixedTimeStep = 0;
    script.clear();
    ownBeforeUpdate = ofHookHandle();
    ownAfterDisplay = ofHookHandle();
    beforeUpdate.clear();
    afterDisplay.clear();
}

void ofAppHeadlessWindow::resizeFramebuffer(int w, int h) {
    width = w;
    height = h;
    framebuffer.allocate(w, h, GL_RGBA);
    ofSetWindowTarget(framebuffer.getFbo(), w, h);
}

void ofAppHeadlessWindow::setWindowShape(int w, int h) {
    if (w == width && h == height) return;
    resizeFramebuffer(w, h);
    ofNotifyWindowResized(w, h);
}

void ofAppHeadlessWindow::setWindowTitle(const std::string& newTitle) {
    title = newTitle;
}

void ofAppHeadlessWindow::readPixels(std::vector<unsigned char>& rgba) const {
    ofReadWindowPixels(framebuffer.getFbo(), width, height, rgba);
}
