#pragma once

#include "KelvraObject.h"
#include "ofMain.h"

// Gray-Scott reaction-diffusion written as a plain effect: one program that reads its own
// last output through "backbuffer", run with several passes per update. The field holds
// the substance U that feeds the reaction in red and the substance V that it makes in
// green; a second program shows V.
class ofApp : public ofBaseApp {
public:
    ofApp(int width, int height);

    void setup() override;
    void update() override;
    void draw() override;

    // The field as the effect holds it: U in red, V in green.
    ofTexture& getField() { return reaction_.getOutputTexture(); }

    // Passes per update. Under the pair's role table the first pass of an update reads
    // what the first pass of the update before wrote, so an update advances passCount - 1
    // steps (and with one pass the field would never move on).
    static constexpr int kPasses = 8;

private:
    int fieldWidth_, fieldHeight_;
    KelvraObject reaction_;
    ofShader display_;
};
