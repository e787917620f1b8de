#pragma once

#include "LifeEffect.h"
#include "ofMain.h"

// A random field of the window's size, one generation per frame.
class ofApp : public ofBaseApp {
public:
    // The field is width x height cells; `seed` picks the random first generation.
    ofApp(int width, int height, unsigned seed);

    void setup() override;
    void update() override;
    void draw() override;

    // The first generation as LifeEffect::seed takes it: about one cell in three alive.
    static std::vector<unsigned char> randomField(int width, int height, unsigned seed);

private:
    int fieldWidth_, fieldHeight_;
    unsigned fieldSeed_;
    LifeEffect life_;
};
