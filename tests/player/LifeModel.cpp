#include "LifeModel.h"

#include <utility>

LifeModel::LifeModel(int width, int height, std::vector<bool> cells)
    : width(width), height(height), cells(std::move(cells)), next(this->cells.size()) {}

int LifeModel::index(int x, int y) const {
    const int wrappedX = (x % width + width) % width;
    const int wrappedY = (y % height + height) % height;
    return wrappedY * width + wrappedX;
}

void LifeModel::step() {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx != 0 || dy != 0) neighbours += cells[index(x + dx, y + dy)];
                }
            }
            const bool self = cells[index(x, y)];
            next[index(x, y)] = neighbours == 3 || (self && neighbours == 2);
        }
    }
    std::swap(cells, next);
}

int LifeModel::countAlive() const {
    int count = 0;
    for (const bool cell : cells) count += cell;
    return count;
}
