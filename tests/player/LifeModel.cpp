#include "LifeModel.h"

#include <utility>

LifeModel::LifeModel(int width, int height, std::vector<bool> cells)
    : width_(width), height_(height), cells_(std::move(cells)), next_(cells_.size()) {}

int LifeModel::index(int x, int y) const {
    const int wrappedX = (x % width_ + width_) % width_;
    const int wrappedY = (y % height_ + height_) % height_;
    return wrappedY * width_ + wrappedX;
}

void LifeModel::step() {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx != 0 || dy != 0) neighbours += cells_[index(x + dx, y + dy)];
                }
            }
            const bool self = cells_[index(x, y)];
            next_[index(x, y)] = neighbours == 3 || (self && neighbours == 2);
        }
    }
    std::swap(cells_, next_);
}

int LifeModel::countAlive() const {
    int count = 0;
    for (const bool cell : cells_) count += cell;
    return count;
}
