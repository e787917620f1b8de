#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ofMain.h"
#include "ofPictureFit.h"
#include "ofxWater.h"

// What a page asks of the water it embeds. Unset knobs keep the water's defaults.
struct WaterEmbedSettings {
    std::string picture;
    ofFitMode fit = ofFitMode::Cover;
    // Unset: the field has the canvas's CSS size, a 1/pixelRatio scale of the picture.
    ofxWaterResolution resolution;
    bool resolutionGiven = false;
    // Canvas pixels per CSS pixel: the brush, given in CSS pixels, is scaled by it.
    float pixelRatio = 1;
    // The water's knobs by name (brushRadius, brushGrey, damping), as the page gives them.
    std::vector<std::pair<std::string, float>> knobs;
};

// The water over a picture fitted to the canvas, for embedding in other pages: ripples
// where the pointer moves (or a finger), drops where the page asks, no text and no key
// views. The picture is fitted again, and the water restarts flat, when the canvas's
// size changes.
class WaterEmbedApp : public ofBaseApp {
public:
    explicit WaterEmbedApp(WaterEmbedSettings settings) : settings_(std::move(settings)) {}

    // Sets the page's knobs into the water's table, which refuses what it refuses for
    // the demo (a value outside the knob's range): "" when all were taken, else why not.
    std::string takeKnobs();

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
