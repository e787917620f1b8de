#include "WaterEmbedApp.h"

void WaterEmbedApp::setup() {
    ofEnableAlphaBlending();
    water_.resolution = settings_.resolution;
    if (settings_.damping >= 0) water_.setDamping(settings_.damping);
    if (settings_.brushRadius >= 0 || settings_.brushGrey >= 0) {
        water_.setBrush(
            settings_.brushRadius >= 0 ? settings_.brushRadius : water_.getBrushRadius(),
            settings_.brushGrey >= 0 ? settings_.brushGrey : water_.getBrushGrey());
    }
    fitPicture(ofGetWidth(), ofGetHeight());
}

void WaterEmbedApp::fitPicture(int width, int height) {
    fittedWidth_ = width;
    fittedHeight_ = height;
    ofImage fitted;
    ofLoadFittedImage(settings_.picture, settings_.fit, width, height, fitted, layout_);
    water_.loadBackground(fitted);
}

void WaterEmbedApp::update() {
    if (ofGetWidth() != fittedWidth_ || ofGetHeight() != fittedHeight_) {
        fitPicture(ofGetWidth(), ofGetHeight());
    }
    if (pointerMoved_ && layout_.contains(mouseX, mouseY)) {
        water_.brush(static_cast<float>(mouseX - layout_.x),
                     static_cast<float>(mouseY - layout_.y));
    }
    pointerMoved_ = false;
    water_.update();
}

void WaterEmbedApp::draw() {
    ofBackground(0, 255);
    ofSetColor(ofColor(255, 255), 255);
    water_.draw(layout_.x, layout_.y);
}

void WaterEmbedApp::mouseMoved(int, int) {
    pointerMoved_ = true;
}

void WaterEmbedApp::mouseDragged(int, int, int) {
    pointerMoved_ = true;
}

void WaterEmbedApp::drop(float x, float y, float radius, float strength) {
    water_.drop(x - static_cast<float>(layout_.x), y - static_cast<float>(layout_.y), radius,
                strength);
}
