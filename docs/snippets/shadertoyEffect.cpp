#include <string>
#include <vector>

#include "KelvraFormatEffect.h"
#include "KelvraProgramReader.h"
#include "KelvraProgramText.h"
#include "ofMain.h"

// A Shadertoy export (or an ISF or glslViewer file) run in an app of one's own: the
// reader turns the file into passes, the format effect runs them with the format's
// uniforms, the picture goes to iChannel0 (or inputImage, or u_tex0).
class ShadertoyApp : public ofBaseApp {
public:
    void setup() override {
        const std::string path = ofToDataPath("shader.json");
        std::string text, error;
        KelvraProgramSource source;
        if (!kelvraReadTextFile(path, text, error) ||
            !kelvraReadProgram(path, text, source, error)) {
            ofLog(OF_LOG_ERROR, error);
            return;
        }
        std::vector<std::string> messages;  // "FILE:LINE: message" for each compiler line
        if (!effect_.load(source, messages)) return;
        effect_.allocate(ofGetWidth(), ofGetHeight());
        picture_.loadImage("fondo.jpg");
        effect_.setPicture(0, picture_.getTextureReference());
    }
    void update() override {
        KelvraFrameState state;
        state.time = ofGetElapsedTimef();
        state.pointerX = static_cast<float>(ofGetMouseX());
        state.pointerY = static_cast<float>(ofGetMouseY());
        state.pointerDown = pressed_;
        effect_.update(state);
    }
    void draw() override { effect_.draw(0, 0); }
    void mousePressed(int, int, int) override { pressed_ = true; }
    void mouseReleased(int, int, int) override { pressed_ = false; }

private:
    KelvraFormatEffect effect_;
    ofImage picture_;
    bool pressed_ = false;
};
