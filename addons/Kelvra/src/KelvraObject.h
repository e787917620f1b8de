#pragma once

#include <memory>
#include <string>

#include "KelvraPassGraph.h"
#include "ofMain.h"
#include "ofxSwapBuffer.h"

// What one build of a program text gave: whether the effect took the text, whether it
// compiled (what setCode and compileCode give) and also linked (only then does the effect
// run it), and the kit's messages about it, each ending in a line feed; the log is empty
// for a text that built cleanly.
struct KelvraBuild {
    bool taken = false;
    bool compiled = false;
    bool linked = false;
    std::string log;
};

// Which text buildCode takes: any that compiles, as setCode does, or only one that links.
enum class KelvraTake { compiledText, linkedText };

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
    // setCode for a caller that needs to know what the build said; the text is built once,
    // and the program built for the trial is the one the effect runs. With linkedText, text
    // that compiles but cannot link is refused like text that does not compile, and then
    // `compiled` is left as it was: the running program stays in force as if the text had
    // never been offered. The current text is not taken and not built again.
    KelvraBuild buildCode(std::string text, KelvraTake take = KelvraTake::compiledText);
    virtual void setTexture(ofTexture& texture, int n);
    virtual void begin(int n);
    virtual void end(int n);
    // Runs `passCount` passes of the program from the pair's source into its destination,
    // swapping the pair after each and once more at the end, under the application's
    // blending; before the first allocate there is nothing to run them on, and it only logs
    // a warning (once per effect).
    virtual void update();
    virtual void initFbo(ofFbo& fbo, int width, int height, int internalFormat);
    virtual void renderFrame(float width, float height);

    // The colour texture of input n, to draw or read. For a number the effect does not
    // have, an empty texture that draws nothing and binds nothing.
    const ofTexture& getInputTexture(int n) const;

    // The newest output: the framebuffer that the last pass of the latest update() wrote
    // (the pair's roles alone do not tell it: after the first update it is the source,
    // after later ones the destination). Before the first update, the pair's destination;
    // before allocate, an empty texture of the effect's own that draws nothing.
    ofTexture& getOutputTexture();
    // The newest output with its top-left corner at (x, y), at the effect's size or
    // stretched to w x h, in the current colour and blending.
    void draw(float x, float y) const;
    void draw(float x, float y, float w, float h) const;

    // The uniforms every pass gets, for the program between its begin() and end():
    // "backbuffer" (the pair's source), each input with its size, "time" as given, the
    // effect's size and resolution, and the mouse. A derived update that runs its own
    // passes sets them through this, so every pass sees the same contract.
    void setPassUniforms(float time);

    ofxSwapBuffer bufferPair;
    std::unique_ptr<ofFbo[]> inputBuffers;
    ofShader program;
    std::string fragmentCode;
    int inputCount = 0;
    int passCount = 1;
    int internalFormat = GL_RGBA;
    bool compiled = false;

protected:
    // For an effect with its own update(): the framebuffer, one of the pair's or an input,
    // that now holds its newest output. Anything else is ignored.
    void setOutput(const ofFbo& framebuffer);

private:
    void reportUpdateWithoutSize();
    const ofFbo* outputFramebuffer() const;

    // The generic update: one pass on the effect's own pair and program.
    KelvraPassGraph passes_;
    bool updateWithoutSizeReported_ = false;
    // The program buildCode built for `fragmentCode`, until compileCode takes it instead of
    // building the same text again.
    ofShader trialProgram_;
    bool trialCompiled_ = false;
    bool trialPending_ = false;
    // Where the newest output is, as a place rather than an address, so that it stays
    // right when the effect's pair or inputs move: 0 and 1 are the pair's buffers, 2 + n
    // is input n, and noOutputYet the pair's destination.
    static constexpr int kNoOutputYet = -1;
    int outputPlace_ = kNoOutputYet;
    // What getOutputTexture gives before allocate: each effect's own, so that nothing
    // done to one effect's reaches another's.
    ofTexture noOutput_;
};
