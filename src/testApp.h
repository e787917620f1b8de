#pragma once

#include "ofMain.h"
#include "ofxWater.h"

// The demo: ripples spread from the pointer over the picture; while any key is held the
// window shows the bounce map instead. All reactions to input are polled in update() and
// draw(); the event handlers do nothing.
class testApp : public ofBaseApp {
public:
    void setup() override;
    void update() override;
    void draw() override;

    void keyPressed(int key) override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    using ofBaseApp::mouseReleased;
    void mouseReleased(int x, int y, int button) override;
    void windowResized(int w, int h) override;
    void dragEvent(ofDragInfo dragInfo) override;
    void gotMessage(ofMessage message) override;

    ofxWater water;
};
