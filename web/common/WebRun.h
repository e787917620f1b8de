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
// the space bar). `afterDisplay` sees each frame.
void attachWebRun(ofAppCanvasWindow& window, const WebRunOptions& run,
                  std::function<void(int frame)> afterDisplay);

// The water's bounce maps of a run's last three frames, read back as floats for the
// page's tests, which check the last step against a model of one step.
struct WebRunReadBack {
    static constexpr int kKept = 3;
    int frames = 0;
    int bounceWidth = 0, bounceHeight = 0;
    // Four floats per texel, texel row 0 first; [0] is the last frame's, [1] the one
    // before it, [2] the one before that.
    std::vector<float> bounceMaps[kKept];
    // Called after each frame is displayed.
    void afterFrame(int frame, ofxWater& water);
};
