#include "ofApp.h"

void ofApp::setup() {
    water_.loadBackground(picturePath_);
    ofSetWindowShape(static_cast<int>(water_.width), static_cast<int>(water_.height));
}

void ofApp::update() {
    if (pointerMoved_) {
        // What is drawn between begin() and end() raises the water: a disc of height 1.
        water_.begin();
        ofFill();
        ofSetColor(255);
        ofDrawCircle(static_cast<float>(mouseX), static_cast<float>(mouseY), 4);
        water_.end();
    }
    water_.update();
}

void ofApp::draw() {
    ofSetColor(255);
    water_.draw(0, 0);
}

void ofApp::mouseMoved(int, int) {
    pointerMoved_ = true;
}
