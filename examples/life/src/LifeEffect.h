#pragma once

#include <vector>

#include "KelvraObject.h"

// Conway's game of life on the effect's ping-pong pair, one generation per update(). The
// field wraps around at its edges; a live cell is white, a dead one black.
//
// The effect has an update() of its own: the generic one follows the pair's role table,
// under which a program that reads its own last output ("backbuffer") with one pass per
// update reads the first update's output again on every later update, so the field would
// stop after one generation. Here each update reads the newest field and writes the other
// buffer of the pair, which then is the newest.
class LifeEffect : public KelvraObject {
public:
    LifeEffect();

    // The first generation: cells[y * width + x] != 0 is alive, row 0 at the top. Call
    // after allocate, with width * height cells.
    void seed(const std::vector<unsigned char>& cells);
    void update() override;

private:
    int newest_ = 0;  // which of the pair's buffers holds the newest generation
};
