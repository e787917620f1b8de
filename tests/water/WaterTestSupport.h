#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "TemporaryDataFolder.h"
#include "TestPictures.h"
#include "WaterModel.h"
#include "ofxWater.h"

// Sides that are not powers of two, so that pass quads, copies and clamped reads at the
// last row and column are exercised where they are most likely to go wrong.
constexpr int kWidth = 37;
constexpr int kHeight = 23;

// A water effect as the demo runs it: a fresh kit state with alpha blending on, and a
// temporary data folder that pictures made by the tests are written into.
class WaterTest : public testing::Test {
protected:
    // The context has to exist before a derived fixture's effect member compiles its
    // programs, which happens before SetUp.
    WaterTest() { headlessWindow(); }
    void SetUp() override;
    void TearDown() override;

    // Writes an opaque PNG of this size into the data folder and gives its pixels and the
    // relative path to load it by.
    testPictures::RgbaPixels writePicture(
        const std::string& name, int width, int height,
        testPictures::PngLayout layout = testPictures::PngLayout::Rgb);

private:
    std::optional<TemporaryDataFolder> pictureFolder_;
};

// A water effect loaded with an opaque kWidth x kHeight picture, as the demo loads its own.
class LoadedWaterTest : public WaterTest {
protected:
    void SetUp() override;

    ofxWater water;
};

// How far a rendered texel may be from the model's. Between texel centres the GPU's filter
// weights and lerps round their own way (a lerp written as a * (1 - t) + b * t instead of
// the model's a + (b - a) * t differs by up to two units in the last place of picture values
// below 1), and adding the shading rounds once more. Rendered values in these tests stay
// below 4, where 1e-6 is two to eight units in the last place; llvmpipe measures 1.2e-7.
constexpr float kDisplacedFetchBound = 1e-6f;

// One value per channel for every texel, as a function of the texel's position.
using TexelFunction = std::function<waterModel::Rgba(int x, int y)>;
std::vector<float> makeTexels(int width, int height, const TexelFunction& texel);
// A height field: the same height in r, g and b, alpha 1.
std::vector<float> makeField(int width, int height, const std::function<float(int x, int y)>& h);
waterModel::RgbaImage asImage(const ofFbo& fbo);

// An opaque picture with different values in every channel of neighbouring texels, all
// well inside (0, 1), so that a shifted fetch or a lost channel shows.
std::vector<float> makeOpaquePicture(int width, int height);

// Paints one opaque texel of height 1 into the current height field, through the effect's
// painting bracket.
void paintTexel(ofxWater& water, int x, int y);

// The largest absolute difference over all channels of two equally sized texel sets.
float largestDifference(const std::vector<float>& a, const std::vector<float>& b);
