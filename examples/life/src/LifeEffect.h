#pragma once

#include <vector>

#include "KelvraPassGraph.h"

// Conway's game of life as one persistent pass, one generation per update(): the pass
// reads its own newest output ("backbuffer") and writes the other framebuffer of its pair,
// which is then the newest. The field wraps around at its edges; a live cell is white, a
// dead one black.
class LifeEffect {
public:
    LifeEffect();

    void allocate(int width, int height);
    // The first generation: cells[y * width + x] != 0 is alive, row 0 at the top. Call
    // after allocate, with width * height cells.
    void seed(const std::vector<unsigned char>& cells);
    void update() { field_.update(); }
    // The newest generation, with its top-left corner at (x, y).
    void draw(float x, float y) const;

private:
    KelvraPassGraph field_;
    int width_ = 0, height_ = 0;
};
