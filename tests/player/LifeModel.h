#pragma once

#include <vector>

// Conway's game of life on a board that wraps at its edges, on the CPU: the model the
// player's life example is checked against. Cells are row 0 first, true for alive.
class LifeModel {
public:
    LifeModel(int width, int height, std::vector<bool> cells);

    void step();
    bool alive(int x, int y) const { return cells_[index(x, y)]; }
    int countAlive() const;

private:
    int index(int x, int y) const;

    int width_, height_;
    std::vector<bool> cells_, next_;
};
