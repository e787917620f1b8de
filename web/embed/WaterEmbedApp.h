#pragma once

#include <string>

#include "ofMain.h"
#include "ofPictureFit.h"
#include "ofxWater.h"

// What a page asks of the water it embeds. Unset knobs keep the water's defaults.
struct WaterEmbedSettings {
    std::string picture;
    ofFitMode fit = ofFitMode::Cover;
    ofxWaterResolution resolution;
    float damping = -1;
    float brushRadius = -1;
    int brushGrey = -1;
};

// The water over a picture fitted to the canvas, for embedding in other pages: ripples
// where the pointer moves (or a finger), drops where the page asks, no text and no key
// views. The picture is fitted again, and the water restarts flat, when the canvas's
// size changes.
class WaterEmbedApp : public ofBaseApp {
public:
    explicit WaterEmbedApp(WaterEmbedSettings settings) : settings_(std::move(settings)) {}

    void setup() override;
    void update() override;
    void draw() override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;

    // A drop of the given radius and height (0 to 1) at (x, y) in canvas pixels.
    void drop(float x, float y, float radius, float strength);

private:
    void fitPicture(int width, int height);

    WaterEmbedSettings settings_;
    ofxWater water_;
    ofPictureLayout layout_;
    int fittedWidth_ = 0, fittedHeight_ = 0;
    bool pointerMoved_ = false;
};
