#pragma once

#include <memory>
#include <string>

#include "ofMain.h"
#include "ofxSwapBuffer.h"

// The base of every GPU image effect: a rectangle that owns a ping-pong pair for its
// output, one input framebuffer for each consecutive name "tex0", "tex1", ... in its
// fragment-program text, and the program built from that text.
class KelvraObject : public ofRectangle {
public:
    KelvraObject();
    virtual ~KelvraObject();

    virtual void allocate(int width, int height, int internalFormat);
    virtual void allocate(int width, int height);
    virtual void set(const ofRectangle& rectangle);
    virtual bool setCode(std::string text);
    virtual bool compileCode();
    virtual void setTexture(ofTexture& texture, int n);
    virtual void begin(int n);
    virtual void end(int n);
    // Runs the passes; before the first allocate there is nothing to run them on, and it
    // only logs a warning (once per effect).
    virtual void update();
    virtual void initFbo(ofFbo& fbo, int width, int height, int internalFormat);
    virtual void renderFrame(float width, float height);

    // The colour texture of input n. For a number the effect does not have, an empty
    // texture that draws nothing and binds nothing.
    ofTexture& getInputTexture(int n);

    ofxSwapBuffer bufferPair;
    std::unique_ptr<ofFbo[]> inputBuffers;
    ofShader program;
    std::string fragmentCode;
    int inputCount = 0;
    int passCount = 1;
    int internalFormat = GL_RGBA;
    bool compiled = false;

private:
    void reportUpdateWithoutSize();

    bool updateWithoutSizeReported = false;
};
