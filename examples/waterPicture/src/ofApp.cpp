#include "ofApp.h"

void ofApp::setup() {
    water.loadBackground(picturePath);
    ofSetWindowShape(static_cast<int>(water.width), static_cast<int>(water.height));
}

void ofApp::update() {
    if (pointerMoved) {
        // What is drawn between begin() and end() raises the water: a disc of height 1.
        water.begin();
        ofFill();
        ofSetColor(255);
        ofDrawCircle(static_cast<float>(mouseX), static_cast<float>(mouseY), 4);
        water.end();
    }
    water.update();
}

void ofApp::draw() {
    ofSetColor(255);
    water.draw(0, 0);
}

void ofApp::mouseMoved(int, int) {
    pointerMoved = true;
}
