#include "testApp.h"

namespace {

// The noise is exactly one half at every whole frame number, so the brush comes out as
// gray 637, which an 8-bit channel keeps as 125: the same height every frame.
ofColor brushColor() {
    const float frame = static_cast<float>(ofGetFrameNum());
    return ofColor(ofNoise(frame) * 255.f * 5.f, ofColor::limit());
}

}  // namespace

void testApp::setup() {
    ofEnableAlphaBlending();
    ofSetWindowShape(640, 480);
    water.loadBackground("fondo.jpg");
}

void testApp::update() {
    ofSetWindowTitle(ofToString(ofGetFrameRate()));

    water.begin();
    ofFill();
    ofSetColor(brushColor(), 255);
    ofEllipse(static_cast<float>(mouseX), static_cast<float>(mouseY), 10, 10);
    water.end();

    water.update();
}

void testApp::draw() {
    ofBackground(0, 255);
    ofSetColor(ofColor(255, 255), 255);
    if (ofGetKeyPressed(-1)) {
        water.getInputTexture(1).draw(0, 0);
        ofDrawBitmapString("Release the key to view the mapped background ussing the bouncemap", 15,
                           15);
    } else {
        water.draw(0, 0, -1, -1);
        ofDrawBitmapString("Press any key to view the bouncemap", 15, 15);
    }
}

void testApp::keyPressed(int) {}
void testApp::keyReleased(int) {}
void testApp::mouseMoved(int, int) {}
void testApp::mouseDragged(int, int, int) {}
void testApp::mousePressed(int, int, int) {}
void testApp::mouseReleased(int, int, int) {}
void testApp::windowResized(int, int) {}
void testApp::dragEvent(ofDragInfo) {}
void testApp::gotMessage(ofMessage) {}
