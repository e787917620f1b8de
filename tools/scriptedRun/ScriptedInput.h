#pragma once

#include "KeyScript.h"
#include "PointerScript.h"

// The input of a scripted run, fed before each frame's update as the window's own events
// would be: the key (held over the key script's stretches: pressed where a stretch begins,
// released on the frame after it ends) and then the pointer (moved where the pointer script
// has it; pressed, dragged while held and released where the script's button says). The
// recorders and the web pages feed their runs through it, so a run is the same everywhere.
class ScriptedInput {
public:
    ScriptedInput() = default;
    ScriptedInput(PointerScript pointer, KeyScript keys, int key);

    // Frame 0 gets no pointer: the kit counts none before the first frame.
    void feed(int frame) const;

private:
    void feedKey(int frame) const;
    void feedPointer(int frame) const;

    PointerScript pointer_;
    std::vector<KeyHold> stretches_;
    int key_ = 0;
};
