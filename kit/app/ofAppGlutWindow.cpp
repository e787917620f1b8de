#include "ofAppGlutWindow.h"

#include "../gl/ofGL.h"
// freeglut after the loader, which already stands in for GL/gl.h.
#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "../detail/ofContextResources.h"
#include "../detail/ofInputHooks.h"
#include "../detail/ofKitState.h"
#include "../detail/ofMainLoop.h"
#include "../detail/ofRenderTarget.h"
#include "../detail/ofStartUpFailure.h"
#include "../detail/ofWindowPixels.h"
#include "../detail/ofXWindowWatch.h"
#include "../gl/ofGLCapabilities.h"
#include "../graphics/ofGraphics.h"
#include "../utils/ofLog.h"
#include "ofAppRunner.h"
#include "ofInputEvents.h"
#include "ofInputState.h"

// Last: GLX brings in Xlib, whose macros clash with other headers.
#include <epoxy/glx.h>

namespace {

// GLUT's callbacks carry no user pointer: they reach the window through the backend's
// state, which forgets the window when it goes.
kitDetail::WindowSystemState& backend() {
    return *kitDetail::kit().windowSystem;
}

// freeglut's own errors end the program as they always did, in one line of the kit's log.
void onFreeglutError(const char* format, va_list arguments) {
    char text[256];
    std::vsnprintf(text, sizeof(text), format, arguments);
    kitDetail::failStartUp(std::string("freeglut: ") + text);
}

void initGlut() {
    static char programName[] = "kit";
    static char* arguments[] = {programName, nullptr};
    int argumentCount = 1;
    glutInitErrorFunc(onFreeglutError);
    glutInit(&argumentCount, arguments);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_ALPHA | GLUT_DEPTH);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
}

void createWindow(int width, int height, int screenMode) {
    if (screenMode == 2) {
        const std::string mode = std::to_string(width) + "x" + std::to_string(height);
        glutGameModeString(mode.c_str());
        glutEnterGameMode();
        return;
    }
    glutInitWindowSize(width, height);
    // Without a window manager to place it, a window left at GLUT's default position sits
    // one pixel off the screen's top-left corner and loses its first row and column.
    glutInitWindowPosition(0, 0);
    glutCreateWindow("");
    if (screenMode == 1) glutFullScreen();
}

void keyDown(unsigned char key, int, int) {
    ofNotifyKeyPressed(key);
}
void keyUp(unsigned char key, int, int) {
    ofNotifyKeyReleased(key);
}
void specialDown(int key, int, int) {
    ofNotifyKeyPressed(key + OF_KEY_SPECIAL_OFFSET);
}
void specialUp(int key, int, int) {
    ofNotifyKeyReleased(key + OF_KEY_SPECIAL_OFFSET);
}

void mouseButton(int button, int state, int x, int y) {
    if (state == GLUT_DOWN) {
        kitDetail::setHeldButton(button);
        ofNotifyMousePressed(x, y, button);
    } else {
        ofNotifyMouseReleased(x, y, button);
    }
}
void mouseDragged(int x, int y) {
    ofNotifyMouseDragged(x, y, kitDetail::getHeldButton());
}

// freeglut calls this, with the context current, right before it destroys the window and
// the context with it, so the application ends here rather than after the loop.
// The ending is asked for after the application's end, which resets the loop.
void windowClosed() {
    ofEndApp();
    if (ofAppGlutWindow* window = backend().window) window->releaseContextResources();
    kitDetail::mainLoopRequestEnd(0);
}

enum class SwapControl { Unavailable, Ext, Mesa };

SwapControl swapControl() {
    Display* display = glXGetCurrentDisplay();
    if (!display) return SwapControl::Unavailable;
    const int screen = DefaultScreen(display);
    if (epoxy_has_glx_extension(display, screen, "GLX_EXT_swap_control")) return SwapControl::Ext;
    if (epoxy_has_glx_extension(display, screen, "GLX_MESA_swap_control")) {
        return SwapControl::Mesa;
    }
    return SwapControl::Unavailable;
}

}  // namespace

ofAppGlutWindow::ofAppGlutWindow() : watch_(std::make_unique<kitDetail::XWindowWatch>()) {}

ofAppGlutWindow::~ofAppGlutWindow() {
    if (backend().window == this) backend().window = nullptr;
}

void ofAppGlutWindow::setupOpenGL(int w, int h, int screenMode) {
    backend().window = this;
    const std::string noDisplay = watch_->connect();
    if (!noDisplay.empty()) kitDetail::failStartUp(noDisplay);
    initGlut();
    createWindow(w, h, screenMode);
    const std::string missing = ofMissingGLCapabilities();
    if (!missing.empty()) kitDetail::failStartUp("GLUT window: " + missing);
    // freeglut's window is the GLX drawable it made current.
    watch_->watch(glXGetCurrentDrawable());
    resources_ = std::make_unique<kitDetail::ContextResources>();
    width_ = glutGet(GLUT_WINDOW_WIDTH);
    height_ = glutGet(GLUT_WINDOW_HEIGHT);
    kitDetail::setWindowTarget(0, width_, height_);
    ofClearToBackground();
}

void ofAppGlutWindow::installCallbacks() {
    glutDisplayFunc(kitDetail::mainLoopDisplay);
    glutIdleFunc(kitDetail::mainLoopIdle);
    glutReshapeFunc(reshaped);
    glutKeyboardFunc(keyDown);
    glutKeyboardUpFunc(keyUp);
    glutSpecialFunc(specialDown);
    glutSpecialUpFunc(specialUp);
    glutMouseFunc(mouseButton);
    glutMotionFunc(mouseDragged);
    glutPassiveMotionFunc(ofNotifyMouseMoved);
    glutCloseFunc(windowClosed);
}

// glutMainLoop would destroy the window and its context when it returns, before the
// application could end; this loop leaves them standing.
void ofAppGlutWindow::runAppViaInfiniteLoop(ofBaseApp* /*app*/) {
    while (!kitDetail::mainLoopEndRequested()) {
        glutMainLoopEvent();
        // Closing the window destroys it too, but has asked for the end first.
        if (kitDetail::mainLoopEndRequested()) break;
        if (watch_->windowGone()) {
            ofLog(OF_LOG_FATAL_ERROR, "the window was destroyed by another program");
            kitDetail::mainLoopRequestEnd(1);
            break;
        }
        kitDetail::mainLoopIdle();
    }
}

void ofAppGlutWindow::releaseContextResources() {
    resources_.reset();
}

void ofAppGlutWindow::requestRedisplay() {
    glutPostRedisplay();
}

void ofAppGlutWindow::presentFrame() {
    if (beforeSwap_) beforeSwap_();
    glutSwapBuffers();
}

void ofAppGlutWindow::setVerticalSync(bool sync) {
    const int interval = sync ? 1 : 0;
    switch (swapControl()) {
        case SwapControl::Ext:
            glXSwapIntervalEXT(glXGetCurrentDisplay(), glXGetCurrentDrawable(), interval);
            break;
        case SwapControl::Mesa:
            glXSwapIntervalMESA(static_cast<unsigned int>(interval));
            break;
        case SwapControl::Unavailable:
            ofLog(OF_LOG_NOTICE,
                  "ofSetVerticalSync: the window system offers no swap control; swaps stay as "
                  "it has them");
            break;
    }
}

std::optional<int> ofAppGlutWindow::getSwapInterval() const {
    switch (swapControl()) {
        case SwapControl::Ext: {
            unsigned int interval = 0;
            glXQueryDrawable(glXGetCurrentDisplay(), glXGetCurrentDrawable(), GLX_SWAP_INTERVAL_EXT,
                             &interval);
            return static_cast<int>(interval);
        }
        case SwapControl::Mesa:
            return glXGetSwapIntervalMESA();
        case SwapControl::Unavailable:
            break;
    }
    return std::nullopt;
}

void ofAppGlutWindow::setWindowShape(int w, int h) {
    glutReshapeWindow(w, h);
}

void ofAppGlutWindow::setWindowTitle(const std::string& title) {
    glutSetWindowTitle(title.c_str());
}

void ofAppGlutWindow::readPixels(std::vector<unsigned char>& rgba) const {
    kitDetail::readWindowPixels(0, width_, height_, rgba);
}

void ofAppGlutWindow::reshaped(int w, int h) {
    ofAppGlutWindow* window = backend().window;
    if (!window) return;
    window->width_ = w;
    window->height_ = h;
    kitDetail::setWindowTarget(0, w, h);
    ofNotifyWindowResized(w, h);
}
