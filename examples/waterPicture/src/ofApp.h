#pragma once

#include <string>

#include "ofMain.h"
#include "ofxWater.h"

// The water effect over any picture: the pointer makes ripples once it has moved.
class ofApp : public ofBaseApp {
public:
    explicit ofApp(std::string picturePath) : picturePath_(std::move(picturePath)) {}

    void setup() override;
    void update() override;
    void draw() override;
    void mouseMoved(int x, int y) override;

private:
    std::string picturePath_;
    ofxWater water_;
    bool pointerMoved_ = false;
};
