#pragma once

#include <functional>
#include <string>

#include "KelvraObject.h"

// A water surface over a picture. Whatever is drawn between begin() and end() disturbs
// the current height field; each update() advances the ripples one step, keeps the new
// field (the bounce map) in input 1 and renders the picture, refracted and shaded by it,
// into input 2, which draw() shows. Input 0 holds the picture.
class ofxWater : public KelvraObject {
public:
    ofxWater();
    ~ofxWater() override;

    // Loads the picture and sizes the effect and all its framebuffers to it. A picture
    // that cannot be loaded leaves the effect 0 x 0.
    ofxWater& loadBackground(std::string path);
    // Sizes the effect and every framebuffer, the inputs included, to a picture already
    // loaded, starts the water flat and puts the picture into input 0 over opaque black.
    // Unlike a second load by path it can follow a picture whose size changes, such as
    // one fitted to a window that was resized.
    ofxWater& loadBackground(const ofImage& picture);

    // Paint into the current height field. The effect object's begin(n)/end(n), which
    // paint into input n, stay reachable beside them.
    void begin();
    void end();
    using KelvraObject::begin;
    using KelvraObject::end;
    void update() override;
    // -1 for w or h stands for the effect's own width or height.
    void draw(int x, int y, float w = -1, float h = -1);

    ofShader renderProgram;
    float damping = 0.995f;
    // Every height read of the passes is at a texel centre, where nearest filtering gives
    // what linear filtering gives, only sooner; the framebuffers keep linear filtering for
    // every other reader.
    ofSampler texelCentreReads;

    // The passes of update(), in the order it runs them.
    enum class Pass { simulation, copy, render };
    // Unset by default. When set, update() calls it right before (finished false) and right
    // after (finished true) each pass, so that a profiler can time the passes one by one.
    std::function<void(Pass pass, bool finished)> passObserver;
};
