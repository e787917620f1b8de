#pragma once

#include <string>
#include <vector>

// A key held during the updates and draws of frames first to last, both included.
struct KeyHold {
    int first = 0, last = 0;
};

// Scripted key holds ("f0-f1", one per --key), which may overlap.
class KeyScript {
public:
    // Adds one hold; "" when the text is one, else one line (naming --key) saying why not.
    std::string add(const std::string& text);

    bool empty() const { return holds_.empty(); }
    const std::vector<KeyHold>& getHolds() const { return holds_; }
    // Whether any of the holds covers the frame.
    bool heldAt(int frame) const;
    // The holds merged where they overlap or touch, in frame order: where a held key is
    // pressed (first) and released (the frame after last).
    std::vector<KeyHold> stretches() const;

private:
    std::vector<KeyHold> holds_;
};
