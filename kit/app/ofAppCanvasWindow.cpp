#include "ofAppCanvasWindow.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "../detail/ofContextResources.h"
#include "../detail/ofInputHooks.h"
#include "../detail/ofMainLoop.h"
#include "../detail/ofRenderTarget.h"
#include "../detail/ofStartUpFailure.h"
#include "../detail/ofTimeHooks.h"
#include "../gl/ofGL.h"
#include "../graphics/ofGraphics.h"
#include "ofAppRunner.h"
#include "ofInputEvents.h"
#include "ofInputState.h"

namespace {

// GLUT's special-key codes, which the kit's keys carry past OF_KEY_SPECIAL_OFFSET.
struct NamedKey {
    const char* name;
    int key;
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", '\r'},
    {"Backspace", 8},
    {"Tab", '\t'},
    {"Escape", OF_KEY_ESC},
    {"Delete", 127},
    {"F1", OF_KEY_SPECIAL_OFFSET + 1},
    {"F2", OF_KEY_SPECIAL_OFFSET + 2},
    {"F3", OF_KEY_SPECIAL_OFFSET + 3},
    {"F4", OF_KEY_SPECIAL_OFFSET + 4},
    {"F5", OF_KEY_SPECIAL_OFFSET + 5},
    {"F6", OF_KEY_SPECIAL_OFFSET + 6},
    {"F7", OF_KEY_SPECIAL_OFFSET + 7},
    {"F8", OF_KEY_SPECIAL_OFFSET + 8},
    {"F9", OF_KEY_SPECIAL_OFFSET + 9},
    {"F10", OF_KEY_SPECIAL_OFFSET + 10},
    {"F11", OF_KEY_SPECIAL_OFFSET + 11},
    {"F12", OF_KEY_SPECIAL_OFFSET + 12},
    {"ArrowLeft", OF_KEY_SPECIAL_OFFSET + 100},
    {"ArrowUp", OF_KEY_SPECIAL_OFFSET + 101},
    {"ArrowRight", OF_KEY_SPECIAL_OFFSET + 102},
    {"ArrowDown", OF_KEY_SPECIAL_OFFSET + 103},
    {"PageUp", OF_KEY_SPECIAL_OFFSET + 104},
    {"PageDown", OF_KEY_SPECIAL_OFFSET + 105},
    {"Home", OF_KEY_SPECIAL_OFFSET + 106},
    {"End", OF_KEY_SPECIAL_OFFSET + 107},
    {"Insert", OF_KEY_SPECIAL_OFFSET + 108},
    {"Shift", OF_KEY_SPECIAL_OFFSET + 112},
    {"Control", OF_KEY_SPECIAL_OFFSET + 114},
    {"Alt", OF_KEY_SPECIAL_OFFSET + 116},
};

// The kit's code for a key the browser names, or -1 for one it has no code for.
int kitKey(const EmscriptenKeyboardEvent& event) {
    const unsigned char first = static_cast<unsigned char>(event.key[0]);
    if (first != 0 && first < 128 && event.key[1] == 0) return first;
    for (const NamedKey& named : kNamedKeys) {
        if (std::strcmp(event.key, named.name) == 0) {
            // The right-hand modifier is the left's code plus one, as in GLUT.
            const bool rightHand = event.location == DOM_KEY_LOCATION_RIGHT &&
                                   named.key >= OF_KEY_SPECIAL_OFFSET + 112;
            return named.key + (rightHand ? 1 : 0);
        }
    }
    return -1;
}

EM_BOOL keyChanged(int type, const EmscriptenKeyboardEvent* event, void*) {
    const int key = kitKey(*event);
    if (key < 0) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        if (!event->repeat) ofNotifyKeyPressed(key);
    } else {
        ofNotifyKeyReleased(key);
    }
    return EM_TRUE;
}

EM_BOOL mouseChanged(int type, const EmscriptenMouseEvent* event, void*) {
    const int x = static_cast<int>(event->targetX), y = static_cast<int>(event->targetY);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            kitDetail::setHeldButton(event->button);
            ofNotifyMousePressed(x, y, event->button);
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            ofNotifyMouseReleased(x, y, event->button);
            break;
        default:
            if (event->buttons != 0) {
                ofNotifyMouseDragged(x, y, kitDetail::getHeldButton());
            } else {
                ofNotifyMouseMoved(x, y);
            }
            break;
    }
    return EM_TRUE;
}

// The first changed touch acts as the left button.
EM_BOOL touchChanged(int type, const EmscriptenTouchEvent* event, void*) {
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged) continue;
        const int x = static_cast<int>(touch.targetX), y = static_cast<int>(touch.targetY);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                kitDetail::setHeldButton(0);
                ofNotifyMouseMoved(x, y);
                ofNotifyMousePressed(x, y, 0);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                ofNotifyMouseDragged(x, y, 0);
                break;
            default:
                ofNotifyMouseReleased(x, y, 0);
                break;
        }
        break;
    }
    return EM_TRUE;
}

void loopStep(void* window) {
    static_cast<ofAppCanvasWindow*>(window)->step();
}

constexpr const char* kNeeded =
    "this page needs WebGL 2 with float colour buffers (EXT_color_buffer_float) and "
    "filtered float textures (OES_texture_float_linear), which this browser does not offer";

}  // namespace

ofAppCanvasWindow::ofAppCanvasWindow(std::string canvasSelector)
    : selector_(std::move(canvasSelector)) {}

ofAppCanvasWindow::~ofAppCanvasWindow() {
    stop();
}

void ofAppCanvasWindow::setupOpenGL(int w, int h, int /*screenMode*/) {
    emscripten_set_canvas_element_size(selector_.c_str(), w, h);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // Shown as the desktop's window shows its frames: opaque, without smoothing.
    attributes.alpha = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    attributes.preserveDrawingBuffer = preservesDrawing_ ? EM_TRUE : EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(selector_.c_str(), &attributes);
    if (context <= 0) kitDetail::failStartUp(kNeeded);
    emscripten_webgl_make_context_current(context);
    context_ = static_cast<int>(context);
    if (!emscripten_webgl_enable_extension(context, "EXT_color_buffer_float") ||
        !emscripten_webgl_enable_extension(context, "OES_texture_float_linear")) {
        kitDetail::failStartUp(kNeeded);
    }
    resources_ = std::make_unique<kitDetail::ContextResources>();
    width_ = w;
    height_ = h;
    kitDetail::setWindowTarget(0, w, h);
    ofClearToBackground();
}

void ofAppCanvasWindow::installCallbacks() {
    clockTicks_ = 0;
    frame_ = 0;
    if (fixedTimeStep_ > 0) {
        kitDetail::setClock([this] { return static_cast<double>(clockTicks_) * fixedTimeStep_; });
        kitDetail::setSleeper([](double) {});
    }
    if (scripted()) return;
    listenToEvents(true);
}

void ofAppCanvasWindow::removeCallbacks() {
    listenToEvents(false);
}

// The page's events this window answers, asked for or given back in one list.
void ofAppCanvasWindow::listenToEvents(bool listening) {
    const char* canvas = selector_.c_str();
    void* owner = listening ? this : nullptr;
    const auto answer = [listening](auto callback) { return listening ? callback : nullptr; };
    emscripten_set_mousedown_callback(canvas, owner, EM_TRUE, answer(mouseChanged));
    emscripten_set_mouseup_callback(canvas, owner, EM_TRUE, answer(mouseChanged));
    emscripten_set_mousemove_callback(canvas, owner, EM_TRUE, answer(mouseChanged));
    emscripten_set_touchstart_callback(canvas, owner, EM_TRUE, answer(touchChanged));
    emscripten_set_touchmove_callback(canvas, owner, EM_TRUE, answer(touchChanged));
    emscripten_set_touchend_callback(canvas, owner, EM_TRUE, answer(touchChanged));
    emscripten_set_touchcancel_callback(canvas, owner, EM_TRUE, answer(touchChanged));
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, owner, EM_TRUE,
                                    answer(keyChanged));
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, owner, EM_TRUE,
                                  answer(keyChanged));
}

// The browser's loop stands in for the desktop's: this returns to the page (the call
// unwinds the stack), and each animation frame runs one step.
void ofAppCanvasWindow::runAppViaInfiniteLoop(ofBaseApp* /*app*/) {
    running_ = true;
    emscripten_set_main_loop_arg(loopStep, this, 0, EM_TRUE);
}

void ofAppCanvasWindow::step() {
    if (!running_) return;
    if (frameCount_ > 0 && frame_ >= frameCount_) {
        stop();
        return;
    }
    ++clockTicks_;
    if (beforeUpdate_) beforeUpdate_(frame_);
    kitDetail::mainLoopIdle();
    kitDetail::mainLoopDisplay();
    showTitle();
    if (afterDisplay_ && !kitDetail::mainLoopEndRequested()) afterDisplay_(frame_);
    ++frame_;
    if (kitDetail::mainLoopEndRequested() || (frameCount_ > 0 && frame_ >= frameCount_)) stop();
}

void ofAppCanvasWindow::timeFramesNow(int frames, std::vector<double>& milliseconds) {
    milliseconds.assign(static_cast<size_t>(frames > 0 ? frames : 0), 0.0);
    if (!running_) return;
    for (double& frame : milliseconds) {
        const double start = emscripten_get_now();
        kitDetail::mainLoopIdle();
        kitDetail::mainLoopDisplay();
        // WebGL's finish may return before the GL is done; a read of one pixel waits.
        glFinish();
        unsigned char pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        frame = emscripten_get_now() - start;
    }
}

void ofAppCanvasWindow::pause() {
    if (running_) emscripten_pause_main_loop();
}

void ofAppCanvasWindow::play() {
    if (running_) emscripten_resume_main_loop();
}

void ofAppCanvasWindow::stop() {
    if (running_) {
        running_ = false;
        emscripten_cancel_main_loop();
        removeCallbacks();
        ofEndApp();
        kitDetail::setClock({});
        kitDetail::setSleeper({});
        if (onStop_) onStop_();
    }
    releaseContextResources();
}

void ofAppCanvasWindow::releaseContextResources() {
    if (!context_) return;
    emscripten_webgl_make_context_current(context_);
    resources_.reset();
    emscripten_webgl_destroy_context(context_);
    context_ = 0;
}

void ofAppCanvasWindow::setWindowShape(int w, int h) {
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    emscripten_set_canvas_element_size(selector_.c_str(), w, h);
    kitDetail::setWindowTarget(0, w, h);
    ofNotifyWindowResized(w, h);
}

// Kept until the frame has been drawn: each new document title costs the browser
// milliseconds (about 4 a frame in headless Chromium on llvmpipe, as much as the water's
// passes), so the document gets the last title of a frame, and only when it is another.
void ofAppCanvasWindow::setWindowTitle(const std::string& title) {
    title_ = title;
}

void ofAppCanvasWindow::showTitle() {
    if (title_ == shownTitle_) return;
    shownTitle_ = title_;
    emscripten_set_window_title(title_.c_str());
}
