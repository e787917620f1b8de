#include "ofAppGlutWindow.h"

#include "../gl/ofGL.h"
// freeglut after the loader, which already stands in for GL/gl.h.
#include <GL/freeglut.h>

#include <string>

#include "../gl/ofRenderTarget.h"
#include "../graphics/ofGraphics.h"
#include "ofAppRunner.h"
#include "ofInputHooks.h"
#include "ofInputState.h"
#include "ofMainLoop.h"
#include "ofWindowPixels.h"

namespace {

// GLUT's callbacks carry no user pointer; the kit has one window.
ofAppGlutWindow* activeWindow = nullptr;

void initGlut() {
    static char programName[] = "kit";
    static char* arguments[] = {programName, nullptr};
    int argumentCount = 1;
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
        ofSetHeldButton(button);
        ofNotifyMousePressed(x, y, button);
    } else {
        ofNotifyMouseReleased(x, y, button);
    }
}
void mouseDragged(int x, int y) {
    ofNotifyMouseDragged(x, y, ofGetHeldButton());
}

// The context is still current here: freeglut calls this before it destroys the window,
// and the context with it.
void windowClosed() {
    ofEndApp();
    activeWindow->releaseContextResources();
}

}  // namespace

void ofAppGlutWindow::setupOpenGL(int w, int h, int screenMode) {
    activeWindow = this;
    initGlut();
    createWindow(w, h, screenMode);
    resources = std::make_unique<ofContextResources>();
    width = glutGet(GLUT_WINDOW_WIDTH);
    height = glutGet(GLUT_WINDOW_HEIGHT);
    ofSetWindowTarget(0, width, height);
    ofClearToBackground();
}

void ofAppGlutWindow::installCallbacks() {
    glutDisplayFunc(ofMainLoopDisplay);
    glutIdleFunc(ofMainLoopIdle);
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

void ofAppGlutWindow::runAppViaInfiniteLoop(ofBaseApp* /*app*/) {
    glutMainLoop();
}

void ofAppGlutWindow::releaseContextResources() {
    resources.reset();
}

void ofAppGlutWindow::requestRedisplay() {
    glutPostRedisplay();
}

void ofAppGlutWindow::presentFrame() {
    if (beforeSwap) beforeSwap();
    glutSwapBuffers();
}

void ofAppGlutWindow::setWindowShape(int w, int h) {
    glutReshapeWindow(w, h);
}

void ofAppGlutWindow::setWindowTitle(const std::string& title) {
    glutSetWindowTitle(title.c_str());
}

void ofAppGlutWindow::readPixels(std::vector<unsigned char>& rgba) const {
    ofReadWindowPixels(0, width, height, rgba);
}

void ofAppGlutWindow::reshaped(int w, int h) {
    activeWindow->width = w;
    activeWindow->height = h;
    ofSetWindowTarget(0, w, h);
    ofNotifyWindowResized(w, h);
}
