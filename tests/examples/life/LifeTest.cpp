#include <gtest/gtest.h>

#include <vector>

#include "ExampleRun.h"
#include "ofApp.h"

namespace {

constexpr int kFieldWidth = 64, kFieldHeight = 48;
constexpr unsigned kFieldSeed = 7;
constexpr int kGenerations = 100;

// Conway's rule on a field that wraps at its edges, cells[y * width + x] != 0 alive.
std::vector<unsigned char> nextGeneration(const std::vector<unsigned char>& cells, int width,
                                          int height) {
    std::vector<unsigned char> next(cells.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    const int nx = (x + dx + width) % width, ny = (y + dy + height) % height;
                    neighbours += cells[ny * width + nx] != 0;
                }
            }
            const bool alive = cells[y * width + x] != 0;
            next[y * width + x] = neighbours == 3 || (alive && neighbours == 2);
        }
    }
    return next;
}

// White for a live cell, black for a dead one; anything else counts as neither.
std::vector<unsigned char> cellsShown(const std::vector<unsigned char>& window) {
    std::vector<unsigned char> cells(window.size() / 4, 2);
    for (size_t i = 0; i < cells.size(); ++i) {
        const unsigned char r = window[4 * i], g = window[4 * i + 1], b = window[4 * i + 2];
        if (r == 255 && g == 255 && b == 255) cells[i] = 1;
        if (r == 0 && g == 0 && b == 0) cells[i] = 0;
    }
    return cells;
}

class LifeTest : public ExampleRunTest {};

// The run starts with setup() and one update(), and every frame updates before it draws,
// so displayed frame f shows generation f + 2: exact, cell for cell.
TEST_F(LifeTest, EachFrameShowsTheNextGenerationOfTheCpuModel) {
    std::vector<unsigned char> expected = nextGeneration(
        ofApp::randomField(kFieldWidth, kFieldHeight, kFieldSeed), kFieldWidth, kFieldHeight);
    int framesChecked = 0;
    run(new ofApp(kFieldWidth, kFieldHeight, kFieldSeed), kGenerations,
        [&](int frame, const std::vector<unsigned char>& window) {
            expected = nextGeneration(expected, kFieldWidth, kFieldHeight);
            ASSERT_EQ(window.size(), expected.size() * 4);
            const std::vector<unsigned char> shown = cellsShown(window);
            int wrong = 0;
            for (size_t i = 0; i < shown.size(); ++i) wrong += shown[i] != expected[i];
            EXPECT_EQ(wrong, 0) << "generation " << frame + 2;
            ++framesChecked;
        });
    EXPECT_EQ(framesChecked, kGenerations);
    // The soup is still alive, so every generation above really was checked against change.
    int alive = 0;
    for (unsigned char cell : expected) alive += cell;
    EXPECT_GT(alive, 0);
}

}  // namespace
