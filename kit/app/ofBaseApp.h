#pragma once

#include <string>
#include <vector>

// Files dropped on the window and where they were dropped.
struct ofDragInfo {
    std::vector<std::string> files;
    int x = 0, y = 0;
};

// A text message sent to the application.
struct ofMessage {
    std::string message;
};

// The slots a sound input calls; empty unless an application records sound.
class ofBaseSoundInput {
public:
    virtual ~ofBaseSoundInput() = default;
    virtual void audioIn(float* /*input*/, int /*bufferSize*/, int /*channelCount*/,
                         int /*deviceId*/, unsigned long long /*tickCount*/) {}
    virtual void audioIn(float* /*input*/, int /*bufferSize*/, int /*channelCount*/) {}
    virtual void audioReceived(float* /*input*/, int /*bufferSize*/, int /*channelCount*/) {}
};

// The slots a sound output calls; empty unless an application makes sound.
class ofBaseSoundOutput {
public:
    virtual ~ofBaseSoundOutput() = default;
    virtual void audioOut(float* /*output*/, int /*bufferSize*/, int /*channelCount*/,
                          int /*deviceId*/, unsigned long long /*tickCount*/) {}
    virtual void audioOut(float* /*output*/, int /*bufferSize*/, int /*channelCount*/) {}
    virtual void audioRequested(float* /*output*/, int /*bufferSize*/, int /*channelCount*/) {}
};

// What the run loop calls. Every slot does nothing unless an application overrides it;
// the loop keeps mouseX and mouseY at the pointer's last delivered window position.
class ofBaseApp : public ofBaseSoundInput, public ofBaseSoundOutput {
public:
    ~ofBaseApp() override = default;

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}

    virtual void windowResized(int /*width*/, int /*height*/) {}

    virtual void keyPressed(int /*key*/) {}
    virtual void keyReleased(int /*key*/) {}

    virtual void mouseMoved(int /*x*/, int /*y*/) {}
    virtual void mouseDragged(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mousePressed(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mouseReleased() {}
    virtual void mouseReleased(int /*x*/, int /*y*/, int /*button*/) {}

    virtual void dragEvent(ofDragInfo /*dragInfo*/) {}
    virtual void gotMessage(ofMessage /*message*/) {}
    virtual void windowEntry(int /*state*/) {}

    int mouseX = 0, mouseY = 0;
};
