#pragma once

#include <string>

#include "KelvraObject.h"
#include "ofMain.h"

// A first effect of one's own: a fragment program that pulls the photo towards the pointer,
// like a lens held over it. The photo is fitted to the window and is the effect's input 0.
class ofApp : public ofBaseApp {
public:
    explicit ofApp(std::string photoPath);

    void setup() override;
    void update() override;
    void draw() override;

private:
    std::string photoPath_;
    KelvraObject lens_;
};
