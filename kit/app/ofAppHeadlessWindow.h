#pragma once

#include <string>
#include <vector>

#include "../gl/ofFbo.h"
#include "ofAppBaseWindow.h"
#include "ofEglContext.h"

// A window without a display: an EGL surfaceless context whose "window" is an RGBA8
// framebuffer of the window's size, laid out like a real window's (rows counted from
// the top) and readable at any time. Tests and tools run the kit's loop on it.
class ofAppHeadlessWindow : public ofAppBaseWindow {
public:
    void setupOpenGL(int width, int height, int screenMode) override;
    void runAppViaInfiniteLoop(ofBaseApp* app) override;

    void setWindowShape(int width, int height) override;
    void setWindowTitle(const std::string& title) override;
    int getWidth() const override { return width; }
    int getHeight() const override { return height; }
    const std::string& getWindowTitle() const { return title; }

    // The window's pixels as 8-bit RGBA, top row first.
    void readPixels(std::vector<unsigned char>& rgba) const;

private:
    void resizeFramebuffer(int width, int height);

    ofEglContext context;
    ofFbo framebuffer;
    int width = 0, height = 0;
    std::string title;
};
