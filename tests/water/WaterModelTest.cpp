// The CPU water model checked against values worked out by hand from the ripple and
// refraction math, so that the GPU tests can lean on it as an independent reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "WaterModel.h"

namespace {

using waterModel::Rgba;
using waterModel::RgbaImage;
using waterModel::WaterModel;

// Expected values below are exact decimals from the math (0.995 * 0.5 = 0.4975, ...). The
// model rounds 0.995 to single precision (relative error 5e-9) and rounds each operation
// (relative 6e-8) on magnitudes of at most about 13, so it stays within 1e-6 of them; any
// mistake in the model (a wrong neighbour, field or tap) is off by far more.
constexpr float kTolerance = 1e-6f;

constexpr Rgba kFlat = {0.0f, 0.0f, 0.0f, 1.0f};

void expectTexelNear(const float* actual, const Rgba& expected, const std::string& where) {
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(actual[c], expected[c], kTolerance) << where << ", channel " << c;
    }
}

std::string texelName(int x, int y) {
    return "texel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Red follows the column and green the row, so a fetch shows where it was taken from.
RgbaImage coordinatePicture(int width, int height) {
    RgbaImage picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba value = {x / 8.0f, y / 8.0f, 0.5f, 1.0f};
            std::copy(value.begin(), value.end(), picture.at(x, y));
        }
    }
    return picture;
}

void setTexel(RgbaImage& image, int x, int y, const Rgba& value) {
    std::copy(value.begin(), value.end(), image.at(x, y));
}

TEST(WaterModel, FlatWaterStaysFlatAndShowsThePictureUnchanged) {
    const RgbaImage picture = coordinatePicture(6, 5);
    WaterModel model(1, 1);
    model.loadPicture(picture);
    const RgbaImage flat(6, 5, kFlat);
    for (int step = 1; step <= 5; ++step) {
        model.update();
        EXPECT_EQ(model.bounce(), flat) << "update " << step;
        EXPECT_EQ(model.source(), flat) << "update " << step;
        EXPECT_EQ(model.destination(), flat) << "update " << step;
        // Zero offsets fetch each texel at its own centre and add no shading.
        EXPECT_EQ(model.rendered(), picture) << "update " << step;
    }
}

TEST(WaterModel, UniformFieldSinksByTheDampingFactor) {
    // Current and previous both h: (4h / 2 - h) * 0.995 = 0.995 h, per channel.
    const std::vector<Rgba> heights = {
        {0.3f, 0.3f, 0.3f, 1.0f}, {-2.5f, 7.0f, 0.001f, 1.0f}, {12.0f, -0.75f, 1.0f, 1.0f}};
    const RgbaImage picture = coordinatePicture(5, 4);
    for (const Rgba& h : heights) {
        WaterModel model(5, 4);
        model.loadPicture(picture);
        model.source().fill(h);
        model.destination().fill(h);
        model.update();
        const Rgba expected = {0.995f * h[0], 0.995f * h[1], 0.995f * h[2], 1.0f};
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                expectTexelNear(model.bounce().at(x, y), expected, texelName(x, y));
            }
        }
        // Equal heights on both sides of every texel: no slope, so no refraction.
        EXPECT_EQ(model.rendered(), picture);
    }
}

TEST(WaterModel, SingleRaisedTexelLiftsItsFourNeighbours) {
    // One neighbour of v among four zeros, previous 0: (v / 2 - 0) * 0.995 = 0.4975 v.
    // The raised texel itself sees four zeros and a previous 0, so it drops to 0.
    const Rgba raised = {1.0f, 2.0f, -1.0f, 1.0f};
    const Rgba lifted = {0.4975f, 0.995f, -0.4975f, 1.0f};
    WaterModel model(7, 7);
    setTexel(model.source(), 3, 3, raised);
    model.update();
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const bool neighbour = std::abs(x - 3) + std::abs(y - 3) == 1;
            expectTexelNear(model.bounce().at(x, y), neighbour ? lifted : kFlat, texelName(x, y));
        }
    }
}

TEST(WaterModel, NeighboursBeyondTheBorderReadTheBorderTexel) {
    // Only texel (x, y) raised to h. A corner reads itself for two of its four neighbours:
    // (2h / 2) * 0.995 = 0.995 h. A texel on an edge reads itself once: 0.4975 h. Inside, all
    // four neighbours are 0.
    struct Case {
        int x;
        int y;
        float factor;
    };
    const int width = 7;
    const int height = 5;
    const std::vector<Case> cases = {{0, 0, 0.995f},
                                     {width - 1, 0, 0.995f},
                                     {0, height - 1, 0.995f},
                                     {width - 1, height - 1, 0.995f},
                                     {3, 0, 0.4975f},
                                     {0, 2, 0.4975f},
                                     {width - 1, 2, 0.4975f},
                                     {3, height - 1, 0.4975f},
                                     {3, 2, 0.0f}};
    const float h = 0.8f;
    for (const Case& c : cases) {
        WaterModel model(width, height);
        model.paint(c.x, c.y, h);
        model.update();
        const float expected = c.factor * h;
        expectTexelNear(model.bounce().at(c.x, c.y), {expected, expected, expected, 1.0f},
                        texelName(c.x, c.y));
    }
}

TEST(WaterModel, PaintOutsideThePictureChangesNothing) {
    WaterModel model(4, 3);
    const RgbaImage before = model.source();
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {4, 0}, {0, -1}, {0, 3}}) {
        model.paint(x, y, 0.5f);
    }
    EXPECT_EQ(model.source(), before);
    model.paint(3, 2, 0.49f);
    expectTexelNear(model.source().at(3, 2), {0.49f, 0.49f, 0.49f, 1.0f}, texelName(3, 2));
}

TEST(WaterModel, RolesFollowThePairsSwapRule) {
    // After loading: source P0, destination P1, counter 0. Each update writes H(k) into the
    // destination, then swaps: source = P[count % 2], ++count, destination = P[count % 2].
    // Update 1 (count 0 -> 1): writes P1, source P0. Update 2 (1 -> 2): writes P1, source P1.
    // Update 3 (2 -> 3): writes P0, source P0. Update 4 (3 -> 4): writes P1, source P1.
    struct Step {
        int writtenBuffer;
        int sourceAfter;
    };
    const std::vector<Step> steps = {{1, 0}, {1, 1}, {0, 0}, {1, 1}};
    WaterModel model(5, 5);
    EXPECT_EQ(model.sourceIndex(), 0);
    model.paint(2, 2, 1.0f);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        model.update();
        EXPECT_EQ(model.pairBuffer(steps[k].writtenBuffer), model.bounce()) << "update " << k + 1;
        EXPECT_EQ(model.sourceIndex(), steps[k].sourceAfter) << "update " << k + 1;
    }
}

TEST(WaterModel, FirstUpdatesReadTheFieldsThePairHoldsThen) {
    // Paint 1 is a dot of 1 at (2, 2) in P0; nothing is painted later.
    // H(1) from dot and black: 0.4975 at the four neighbours of (2, 2).
    // Update 2 reads the dot again (P0 is still the source) with H(1) as previous:
    //   at (1, 2): (1 / 2 - 0.4975) * 0.995 = 0.0024875; at (2, 2): (0 - 0) * 0.995 = 0.
    // Update 3 reads H(2) from P1 with the dot in P0 as previous:
    //   at (2, 2): (4 * 0.0024875 / 2 - 1) * 0.995 = -0.990049875;
    //   at (1, 1): (2 * 0.0024875 / 2 - 0) * 0.995 = 0.0024750625;
    //   at (1, 2): its neighbours (0, 2), (2, 2), (1, 1), (1, 3) are 0 in H(2), previous 0.
    WaterModel model(5, 5);
    model.paint(2, 2, 1.0f);
    const RgbaImage dot = model.source();

    model.update();
    expectTexelNear(model.bounce().at(1, 2), {0.4975f, 0.4975f, 0.4975f, 1.0f}, "H(1) at (1, 2)");
    EXPECT_EQ(model.pairBuffer(0), dot) << "P0 keeps paint 1 through update 1";

    model.update();
    expectTexelNear(model.bounce().at(1, 2), {0.0024875f, 0.0024875f, 0.0024875f, 1.0f},
                    "H(2) at (1, 2)");
    expectTexelNear(model.bounce().at(2, 2), kFlat, "H(2) at (2, 2)");
    EXPECT_EQ(model.pairBuffer(0), dot) << "P0 keeps paint 1 through update 2";

    model.update();
    const float sunk = -0.990049875f;
    const float diagonal = 0.0024750625f;
    expectTexelNear(model.bounce().at(2, 2), {sunk, sunk, sunk, 1.0f}, "H(3) at (2, 2)");
    expectTexelNear(model.bounce().at(1, 1), {diagonal, diagonal, diagonal, 1.0f},
                    "H(3) at (1, 1)");
    expectTexelNear(model.bounce().at(1, 2), kFlat, "H(3) at (1, 2)");
}

TEST(WaterModel, RenderDisplacesAndShadesBySlopesOfTheRedHeights) {
    // Probe texel (3, 2) of an 8 x 6 picture with red = x / 8, green = y / 8, blue 0.5.
    // offsetX = h(2, 2) - h(4, 2) moves the fetch right and adds to r, g and b;
    // offsetY = h(3, 1) - h(3, 3) moves it down (towards higher rows) and adds nothing.
    struct Case {
        std::string name;
        bool isColumn;
        int line;
        Rgba height;
        Rgba expected;
    };
    const std::vector<Case> cases = {
        // Fetch at texel 6, shaded +3.
        {"left higher by 3", true, 2, {3, 0, 0, 1}, {6 / 8.0f + 3, 2 / 8.0f + 3, 3.5f, 1}},
        // Fetch at texel 0, shaded -3.
        {"right higher by 3", true, 4, {3, 0, 0, 1}, {0 - 3.0f, 2 / 8.0f - 3, -2.5f, 1}},
        // Fetch at x = 3.75, a quarter of the way from texel 3 to texel 4:
        // 0.75 * 3/8 + 0.25 * 4/8 = 0.40625, shaded +0.25.
        {"left higher by a quarter", true, 2, {0.25f, 0, 0, 1}, {0.65625f, 0.5f, 0.75f, 1}},
        // Fetch at texel 13, clamped to the last column 7, shaded +10.
        {"fetch beyond the right edge", true, 2, {10, 0, 0, 1}, {7 / 8.0f + 10, 10.25f, 10.5f, 1}},
        // Fetch at row 4, no shading.
        {"row above higher by 2", false, 1, {2, 0, 0, 1}, {3 / 8.0f, 4 / 8.0f, 0.5f, 1}},
        // Fetch at row 0, no shading.
        {"row below higher by 2", false, 3, {2, 0, 0, 1}, {3 / 8.0f, 0, 0.5f, 1}},
        // Fetch at row 2 - 5 = -3, clamped to row 0.
        {"fetch beyond the top edge", false, 3, {5, 0, 0, 1}, {3 / 8.0f, 0, 0.5f, 1}},
        // Only red heights move or shade the picture.
        {"green and blue slopes", true, 2, {0, 3, -3, 1}, {3 / 8.0f, 2 / 8.0f, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        WaterModel model(8, 6);
        model.loadPicture(coordinatePicture(8, 6));
        for (int i = 0; i < (c.isColumn ? 6 : 8); ++i) {
            setTexel(model.bounce(), c.isColumn ? c.line : i, c.isColumn ? i : c.line, c.height);
        }
        model.render();
        expectTexelNear(model.rendered().at(3, 2), c.expected, c.name);
    }
}

TEST(WaterModel, BilinearSampleWeighsTheFourNearestTexelCentres) {
    // Texel values 0, 1 in row 0 and 2, 3 in row 1 (every channel alike); centres at x + 0.5.
    RgbaImage image(2, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const float value = static_cast<float>(2 * y + x);
            setTexel(image, x, y, {value, value, value, value});
        }
    }
    struct Case {
        float u;
        float v;
        float expected;
    };
    const std::vector<Case> cases = {
        {0.5f, 0.5f, 0.0f}, {1.5f, 0.5f, 1.0f},  {0.5f, 1.5f, 2.0f},    {1.5f, 1.5f, 3.0f},
        {1.0f, 0.5f, 0.5f}, {1.0f, 1.0f, 1.5f},  {0.75f, 1.25f, 1.75f}, {-4.0f, -4.0f, 0.0f},
        {9.0f, 9.0f, 3.0f}, {9.0f, 0.75f, 1.5f},
    };
    for (const Case& c : cases) {
        const Rgba sample = waterModel::sampleBilinear(image, c.u, c.v);
        const std::string where =
            "sample at (" + std::to_string(c.u) + ", " + std::to_string(c.v) + ")";
        expectTexelNear(sample.data(), {c.expected, c.expected, c.expected, c.expected}, where);
    }
}

TEST(WaterModel, AlphaBlendingAppliesToColourAndAlpha) {
    // Loading: picture over opaque black, out = src * a + dst * (1 - a) in all four channels.
    // Rendering onto transparent black on a flat field: out = pixel * a, alpha a * a.
    struct Case {
        Rgba picture;
        Rgba loaded;
        Rgba rendered;
    };
    const std::vector<Case> cases = {
        {{0.8f, 0.4f, 0.2f, 0.5f}, {0.4f, 0.2f, 0.1f, 0.75f}, {0.3f, 0.15f, 0.075f, 0.5625f}},
        {{0.9f, 0.6f, 0.3f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
        {{0.9f, 0.6f, 0.3f, 1.0f}, {0.9f, 0.6f, 0.3f, 1.0f}, {0.9f, 0.6f, 0.3f, 1.0f}},
    };
    for (const Case& c : cases) {
        WaterModel model(1, 1);
        model.loadPicture(RgbaImage(3, 2, c.picture));
        model.update();
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                expectTexelNear(model.picture().at(x, y), c.loaded, "loaded " + texelName(x, y));
                expectTexelNear(model.rendered().at(x, y), c.rendered,
                                "rendered " + texelName(x, y));
            }
        }
    }
}

TEST(WaterModel, ThreadCountDoesNotChangeAnyResult) {
    // 23 rows do not split evenly into 4 bands, and 64 threads are more than there are rows.
    const int width = 37;
    const int height = 23;
    const int updates = 20;
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> colour(0.0f, 1.0f);
    std::uniform_int_distribution<int> column(0, width - 1);
    std::uniform_int_distribution<int> row(0, height - 1);
    RgbaImage picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            setTexel(picture, x, y, {colour(random), colour(random), colour(random), 1.0f});
        }
    }
    struct Dot {
        int x;
        int y;
        float height;
    };
    std::vector<Dot> paint;
    for (int k = 0; k < updates; ++k) {
        paint.push_back({column(random), row(random), 4.0f * colour(random) - 2.0f});
    }

    const std::vector<unsigned> threadCounts = {1, 4, 0, 64};
    std::vector<std::unique_ptr<WaterModel>> models;
    for (std::size_t i = 0; i < threadCounts.size(); ++i) {
        models.push_back(std::make_unique<WaterModel>(width, height));
        models.back()->loadPicture(picture);
    }
    for (int k = 0; k < updates; ++k) {
        for (std::size_t i = 0; i < models.size(); ++i) {
            models[i]->paint(paint[k].x, paint[k].y, paint[k].height);
            models[i]->update(threadCounts[i]);
        }
        const WaterModel& reference = *models.front();
        for (std::size_t i = 1; i < models.size(); ++i) {
            const std::string where = "update " + std::to_string(k + 1) + " with " +
                                      std::to_string(threadCounts[i]) + " threads";
            EXPECT_EQ(models[i]->bounce(), reference.bounce()) << where;
            EXPECT_EQ(models[i]->rendered(), reference.rendered()) << where;
            EXPECT_EQ(models[i]->source(), reference.source()) << where;
            EXPECT_EQ(models[i]->destination(), reference.destination()) << where;
        }
    }
    EXPECT_NE(models.front()->bounce(), RgbaImage(width, height, kFlat))
        << "the ripples must be non-trivial for the comparison to mean anything";
}

}  // namespace
