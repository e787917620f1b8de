#pragma once

#include <functional>
#include <string>
#include <vector>

#include "KeyScript.h"
#include "PointerScript.h"

class ofAppCanvasWindow;
class ofxWater;

// A repeatable run of the page: waterRender's --frames, --pointer and --key.
struct WebRunOptions {
    int frames = 0;
    PointerScript pointer;
    KeyScript keys;
};

// Takes the run's options out of the arguments and leaves the rest (the demo's own) in
// `rest`; "" when they were understood, else one line saying what is wrong.
std::string parseWebRunOptions(const std::vector<std::string>& arguments, WebRunOptions& run,
                               std::vector<std::string>& rest);

// Sets the canvas window up for the run: its frames on a 1/60 s clock, the canvas kept
// for reading, and each frame's pointer and key fed as waterRender feeds them (the key is
// the space bar, the pointer moves without a button). `afterDisplay` sees each frame.
void attachWebRun(ofAppCanvasWindow& window, const WebRunOptions& run,
                  std::function<void(int frame)> afterDisplay);

// The water's bounce map read back as floats at the end of a run, for the page's tests.
struct WebRunReadBack {
    int lastFrame = -1;
    int bounceWidth = 0, bounceHeight = 0;
    // Four floats per texel, texel row 0 first.
    std::vector<float> bounceMap;
    void read(ofxWater& water);
};
