#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ExampleRun.h"
#include "ofApp.h"

namespace {

constexpr int kFieldWidth = 96, kFieldHeight = 72;
constexpr int kFrames = 120;
// V above this marks a texel the reaction has reached; the field starts with V = 0 outside
// the seeded squares and a quarter inside them.
constexpr float kPatternLevel = 0.1f;
// Both substances are concentrations that the reaction keeps within [0, 1]; a step that
// overshot by more than this would be an unstable scheme.
constexpr float kBoundSlack = 1e-3f;

struct FieldSummary {
    bool finiteAndBounded = true;
    int patternArea = 0;
};

FieldSummary summarise(const std::vector<float>& texels) {
    FieldSummary summary;
    for (size_t i = 0; i < texels.size(); i += 4) {
        for (int c = 0; c < 2; ++c) {
            const float value = texels[i + c];
            if (!std::isfinite(value) || value < -kBoundSlack || value > 1.f + kBoundSlack) {
                summary.finiteAndBounded = false;
            }
        }
        summary.patternArea += texels[i + 1] > kPatternLevel;
    }
    return summary;
}

class GrayScottTest : public ExampleRunTest {};

TEST_F(GrayScottTest, FieldStaysFiniteAndBoundedWhileThePatternSpreads) {
    auto* app = new ofApp(kFieldWidth, kFieldHeight);
    std::vector<int> areas;
    run(app, kFrames, [&](int frame, const std::vector<unsigned char>&) {
        const FieldSummary summary = summarise(readTexels(app->getField()));
        EXPECT_TRUE(summary.finiteAndBounded) << "frame " << frame;
        if (frame % 40 == 0 || frame == kFrames - 1) areas.push_back(summary.patternArea);
    });
    ASSERT_EQ(areas.size(), 4u);
    for (size_t i = 1; i < areas.size(); ++i) {
        EXPECT_GT(areas[i], areas[i - 1]) << "between samples " << i - 1 << " and " << i;
    }
    EXPECT_LT(areas.back(), kFieldWidth * kFieldHeight);
}

}  // namespace
