#include "KelvraObject.h"
#include "ofMain.h"

// A feedback effect with an update of its own: every update reads the newest frame and
// writes the other framebuffer of the pair, which then holds the newest frame.
class FeedbackEffect : public KelvraObject {
public:
    void update() override {
        if (bufferPair.destination == nullptr) return;  // not allocated yet
        const ofFbo& previous = bufferPair.buffers[newest_];
        ofFbo& next = bufferPair.buffers[1 - newest_];
        next.begin();
        program.begin();
        program.setUniformTexture("backbuffer", previous.getTextureReference(), 0);
        renderFrame(-1, -1);
        program.end();
        next.end();
        newest_ = 1 - newest_;
        setOutput(next);  // what getOutputTexture() and draw() show
    }

private:
    int newest_ = 0;
};
