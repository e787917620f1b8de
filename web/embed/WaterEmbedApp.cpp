#include "WaterEmbedApp.h"

std::string WaterEmbedApp::takeKnobs() {
    for (const auto& [name, value] : settings_.knobs) {
        std::string reason;
        if (!water_.parameters().set(name, {value}, reason)) return reason;
    }
    // The brush is given in CSS pixels; the canvas has pixelRatio pixels for each.
    water_.setBrush(water_.getBrushRadius() * settings_.pixelRatio, water_.getBrushGrey());
    return "";
}

void WaterEmbedApp::setup() {
    ofEnableAlphaBlending();
    water_.resolution = settings_.resolutionGiven
                            ? settings_.resolution
                            : ofxWaterResolution::scale(1.f / settings_.pixelRatio);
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
