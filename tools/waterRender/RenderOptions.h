#pragma once

#include <string>
#include <vector>

// What one recording does, as given on waterRender's command line.
struct PointerKeyframe {
    int x = 0, y = 0;
    int frame = 0;
};

// A key held during the updates and draws of frames first to last, both included.
struct KeyHold {
    int first = 0, last = 0;
};

struct RenderOptions {
    int frames = 120;
    std::string dataDir;
    std::vector<PointerKeyframe> pointer;
    std::vector<KeyHold> keys;
    std::string outPng;
    int every = 0;
    std::string framesDir;
    std::string bouncePfm;
    std::string gif;
    int gifScale = 1;
    int gifEvery = 1;
    bool help = false;
};

struct RenderOptionsResult {
    RenderOptions options;
    // Empty when the command line was understood; otherwise one line saying what is wrong.
    std::string error;
};

RenderOptionsResult parseRenderOptions(const std::vector<std::string>& arguments);
const char* renderUsage();

// The pointer position the update of this frame sees: (0, 0) in frame 0, where the kit
// delivers no pointer event; from frame 1 on the keyframes interpolated linearly and
// rounded to whole pixels, the first keyframe's position before it and the last one's
// after it. Without keyframes the pointer stays at (0, 0).
struct PointerPosition {
    int x = 0, y = 0;
    bool operator==(const PointerPosition& other) const { return x == other.x && y == other.y; }
};
PointerPosition pointerAt(const std::vector<PointerKeyframe>& keyframes, int frame);

// Whether any of the holds covers the frame.
bool keyHeldAt(const std::vector<KeyHold>& keys, int frame);
