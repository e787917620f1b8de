#pragma once

#include <string>
#include <vector>

// A scripted pointer path: keyframes "x,y@frame;..." in window pixels, interpolated
// linearly between neighbours and looked up frame by frame, so a run of any length costs
// memory for its keyframes only. A keyframe may press the button ("x,y@frame+down") or
// release it ("x,y@frame+up"); it is held in between.
enum class PointerButton { kept, pressed, released };

struct PointerKeyframe {
    int x = 0, y = 0;
    int frame = 0;
    PointerButton button = PointerButton::kept;
};

struct PointerPosition {
    int x = 0, y = 0;
    // Whether the button is held during the frame.
    bool down = false;
    bool operator==(const PointerPosition& other) const {
        return x == other.x && y == other.y && down == other.down;
    }
};

class PointerScript {
public:
    // Replaces the keyframes; "" when the text is a script, else one line (naming
    // --pointer) saying what is wrong. Frames must increase; empty parts are skipped; the
    // button is pressed only while up and released only while held.
    std::string parse(const std::string& text);

    bool empty() const { return keyframes_.empty(); }
    const std::vector<PointerKeyframe>& getKeyframes() const { return keyframes_; }

    // The position the update of this frame sees: (0, 0) in frame 0, where the kit
    // delivers no pointer event; from frame 1 on the keyframes interpolated and rounded
    // to whole pixels, the first keyframe's position before it and the last one's after
    // it. Without keyframes the pointer stays at (0, 0). The button is held from a
    // pressing keyframe's frame (from frame 1 on) until a releasing keyframe's.
    PointerPosition at(int frame) const;

private:
    bool heldAt(std::vector<PointerKeyframe>::const_iterator next, int frame) const;

    std::vector<PointerKeyframe> keyframes_;
};
