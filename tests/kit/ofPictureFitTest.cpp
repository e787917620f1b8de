/*
 * Checks where a picture lands in a frame and how its pixels are scaled to get there. The layout
 * half compares ofLayoutPicture with a table of worked rectangles and reads the fit mode names
 * back. The resampling half fills pictures with seeded noise, scales them with ofResampleRgba and
 * compares the result byte by byte with modelResample, a slow and direct statement of the same
 * filter. Three further tests use pictures whose result is known without the model: an unscaled
 * one, a flat one and a checkerboard.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "ofPictureFit.h"
#include "ofResample.h"

namespace {

using Bytes = std::vector<unsigned char>;

// ----- Layout -----

struct LayoutCase {
    const char* name;
    ofFitMode mode;
    int pictureWidth, pictureHeight, frameWidth, frameHeight;
    // Worked by hand from the scale. Contain takes the smaller ratio: 200x100 in 640x480 gives
    // min(3.2, 4.8), so 640x320 with (480 - 320) / 2 = 80 above. Cover takes the larger: 320x120
    // gives max(2, 4), so only 640 / 4 = 160 source columns show, starting at (320 - 160) / 2 =
    // 80.
    ofPictureLayout expected;
};

class PictureLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(PictureLayout, PlacesAndCropsThePicture) {
    const LayoutCase& c = GetParam();
    const ofPictureLayout got =
        ofLayoutPicture(c.mode, c.pictureWidth, c.pictureHeight, c.frameWidth, c.frameHeight);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    // The source rectangle may be fractional, as 187.5 in CoverTallCutsTopAndBottom, while the
    // place in the frame is in whole pixels: a remainder of 161 columns splits into 80 on the left
    // and 81 on the right.
    EXPECT_DOUBLE_EQ(got.sourceX, c.expected.sourceX);
    EXPECT_DOUBLE_EQ(got.sourceY, c.expected.sourceY);
    EXPECT_DOUBLE_EQ(got.sourceWidth, c.expected.sourceWidth);
    EXPECT_DOUBLE_EQ(got.sourceHeight, c.expected.sourceHeight);
}

// Layouts as {sourceX, sourceY, sourceWidth, sourceHeight, x, y, width, height}.
const LayoutCase kLayoutCases[] = {
    {"NoneKeepsTheSizeAtTheOrigin",
     ofFitMode::None,
     4000,
     3000,
     640,
     480,
     {0, 0, 4000, 3000, 0, 0, 4000, 3000}},
    {"ContainSameShapeFillsTheFrame",
     ofFitMode::Contain,
     4000,
     3000,
     640,
     480,
     {0, 0, 4000, 3000, 0, 0, 640, 480}},
    {"ContainWideLeavesBarsAboveAndBelow",
     ofFitMode::Contain,
     200,
     100,
     640,
     480,
     {0, 0, 200, 100, 0, 80, 640, 320}},
    {"ContainTallLeavesBarsLeftAndRight",
     ofFitMode::Contain,
     300,
     600,
     640,
     480,
     {0, 0, 300, 600, 200, 0, 240, 480}},
    {"ContainOddRemainderGoesRightAndDown",
     ofFitMode::Contain,
     100,
     100,
     641,
     480,
     {0, 0, 100, 100, 80, 0, 480, 480}},
    {"CoverWideCutsTheSides",
     ofFitMode::Cover,
     320,
     120,
     640,
     480,
     {80, 0, 160, 120, 0, 0, 640, 480}},
    {"CoverTallCutsTopAndBottom",
     ofFitMode::Cover,
     300,
     600,
     640,
     480,
     {0, 187.5, 300, 225, 0, 0, 640, 480}},
    {"CoverSameShapeShowsEverything",
     ofFitMode::Cover,
     4000,
     3000,
     640,
     480,
     {0, 0, 4000, 3000, 0, 0, 640, 480}},
    {"AnEmptyPictureHasNoPlace", ofFitMode::Cover, 0, 0, 640, 480, {0, 0, 0, 0, 0, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PictureLayout, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             // GoogleTest builds the test's name from this, so a case name must be
                             // unique in its table and hold only letters and digits.
                             return info.param.name;
                         });

TEST(FitModeNames, ReadBackWhatTheyName) {
    for (ofFitMode mode : {ofFitMode::None, ofFitMode::Contain, ofFitMode::Cover}) {
        // For None the value already matches before the call, so there only the returned true
        // shows that the name was recognised.
        ofFitMode parsed = ofFitMode::None;
        ASSERT_TRUE(ofParseFitMode(ofFitModeName(mode), parsed));
        EXPECT_EQ(parsed, mode);
    }
    // A refused name must leave the caller's value alone, and names are matched by case: "Cover"
    // is refused although the mode exists.
    ofFitMode untouched = ofFitMode::Cover;
    EXPECT_FALSE(ofParseFitMode("fill", untouched));
    EXPECT_FALSE(ofParseFitMode("Cover", untouched));
    EXPECT_EQ(untouched, ofFitMode::Cover);
}

// ----- Resampling -----

Bytes noisePicture(int width, int height, bool opaque, unsigned seed) {
    // The standard fixes the sequence of mt19937, so a seed gives the same picture on every
    // platform and a failure can be repeated.
    std::mt19937 random(seed);
    Bytes rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i) {
        // An opaque picture draws no random number for its alpha bytes, so the same seed gives
        // different colours with and without opaque.
        rgba[i] = (opaque && i % 4 == 3) ? 255 : static_cast<unsigned char>(random() & 0xff);
    }
    return rgba;
}

ofSourceRegion whole(int width, int height) {
    return {0, 0, static_cast<double>(width), static_cast<double>(height)};
}

// The filter as its definition reads, one output pixel at a time in double precision,
// with no tables, no separation into two passes and no row accumulation: the triangle of
// radius max(1, source pixels per output pixel) around the output pixel's centre, over
// alpha-weighted colours, the picture's edge pixels standing in beyond it.
Bytes modelResample(const Bytes& rgba, int pictureWidth, int pictureHeight,
                    const ofSourceRegion& region, int width, int height) {
    // Source pixels per output pixel. Shrinking 64 columns to 16 gives a step and a radius of 4;
    // enlarging 9 to 40 gives a step of 0.225, and the radius stays at 1, which is plain bilinear
    // interpolation.
    const double stepX = region.width / width, stepY = region.height / height;
    const double radiusX = std::max(1.0, stepX), radiusY = std::max(1.0, stepY);
    Bytes out(static_cast<size_t>(width) * height * 4);
    for (int oy = 0; oy < height; ++oy) {
        for (int ox = 0; ox < width; ++ox) {
            // Pixel centres lie at half coordinates. In CoverCrop the step is 60 / 48 = 1.25, so
            // output column 0 is centred on 30 + 0.5 * 1.25 = 30.625.
            const double cx = region.x + (ox + 0.5) * stepX, cy = region.y + (oy + 0.5) * stepY;
            double sum[4] = {0, 0, 0, 0}, weights = 0;
            // The cast rounds towards zero, which is upwards for a negative start, so the range is
            // widened by 2 at both ends; the weight test below drops what lies outside the
            // triangle.
            for (int j = static_cast<int>(cy - radiusY) - 2; j <= cy + radiusY + 2; ++j) {
                const double wy = 1 - std::abs(j + 0.5 - cy) / radiusY;
                if (wy <= 0) continue;
                for (int i = static_cast<int>(cx - radiusX) - 2; i <= cx + radiusX + 2; ++i) {
                    const double wx = 1 - std::abs(i + 0.5 - cx) / radiusX;
                    if (wx <= 0) continue;
                    // The weight comes from the unclamped position and only the colour from the
                    // clamped one, so an edge pixel counts once for every place it stands in for.
                    // The limit is the picture, not the region: in CoverCrop, column 29 lies
                    // outside the crop yet adds to output column 0 with weight 1 - 1.125 / 1.25 =
                    // 0.1.
                    const int sx = std::clamp(i, 0, pictureWidth - 1);
                    const int sy = std::clamp(j, 0, pictureHeight - 1);
                    const unsigned char* p =
                        &rgba[(static_cast<size_t>(sy) * pictureWidth + sx) * 4];
                    const double w = wx * wy, alpha = w * p[3];
                    for (int c = 0; c < 3; ++c) sum[c] += alpha * p[c];
                    sum[3] += alpha;
                    weights += w;
                }
            }
            unsigned char* q = &out[(static_cast<size_t>(oy) * width + ox) * 4];
            const double alpha = sum[3] / weights;
            for (int c = 0; c < 3; ++c) {
                // Dividing by the summed alpha undoes the weighting. Where everything under the
                // filter is transparent that sum is 0, and the colour is set to black instead of
                // dividing by it.
                q[c] = sum[3] > 0 ? static_cast<unsigned char>(std::lround(sum[c] / sum[3])) : 0;
            }
            q[3] = static_cast<unsigned char>(std::lround(alpha));
        }
    }
    return out;
}

struct ResampleCase {
    const char* name;
    int pictureWidth, pictureHeight;
    ofSourceRegion region;
    int width, height;
    bool opaque;
};

class Resample : public testing::TestWithParam<ResampleCase> {};

// The implementation sums in single precision; a channel can land on the other side of a
// rounding boundary from the double-precision model, so one step of 255 is allowed.
TEST_P(Resample, MatchesTheFilterModelWithinOneStep) {
    const ResampleCase& c = GetParam();
    const Bytes picture = noisePicture(c.pictureWidth, c.pictureHeight, c.opaque, 7);
    const Bytes got = ofResampleRgba(picture.data(), c.pictureWidth, c.pictureHeight, c.region,
                                     c.width, c.height);
    const Bytes expected =
        modelResample(picture, c.pictureWidth, c.pictureHeight, c.region, c.width, c.height);
    // The loop below indexes both buffers by the length of one, so a difference in size has to
    // stop the test here.
    ASSERT_EQ(got.size(), expected.size());
    int worst = 0;
    // Both bytes are promoted to int before the subtraction, so a difference below zero does not
    // wrap.
    for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - expected[i]));
    EXPECT_LE(worst, 1);
}

const ResampleCase kResampleCases[] = {
    {"ShrinkByAWholeFactor", 64, 48, {0, 0, 64, 48}, 16, 12, true},
    {"ShrinkByAnOddFactor", 97, 61, {0, 0, 97, 61}, 13, 10, true},
    {"EnlargeIsBilinear", 9, 7, {0, 0, 9, 7}, 40, 23, true},
    {"CoverCrop", 120, 40, {30, 0, 60, 40}, 48, 32, true},
    {"TransparentPixelsGiveNoColour", 40, 30, {0, 0, 40, 30}, 11, 9, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, Resample, testing::ValuesIn(kResampleCases),
                         [](const testing::TestParamInfo<ResampleCase>& info) {
                             return info.param.name;
                         });

TEST(ResampleExactly, TheSameSizeIsAnExactCopy) {
    // At a step of 1 each centre falls on a source pixel and its neighbours, a whole radius away,
    // weigh 0. The picture has to be opaque, since a pixel with alpha 0 would lose its colour.
    const Bytes picture = noisePicture(31, 17, true, 3);
    EXPECT_EQ(ofResampleRgba(picture.data(), 31, 17, whole(31, 17), 31, 17), picture);
}

TEST(ResampleExactly, AFlatColourStaysFlatAtEveryScale) {
    const Bytes picture = [] {
        Bytes rgba;
        for (int i = 0; i < 50 * 40; ++i) rgba.insert(rgba.end(), {200, 17, 90, 255});
        return rgba;
    }();
    // One size that shrinks, one that keeps the size and one that enlarges.
    for (const auto& [width, height] : {std::pair{7, 5}, std::pair{50, 40}, std::pair{173, 91}}) {
        const Bytes out = ofResampleRgba(picture.data(), 50, 40, whole(50, 40), width, height);
        for (size_t i = 0; i < out.size(); i += 4) {
            // The outer parentheses keep the commas inside the braces from splitting the macro's
            // arguments.
            ASSERT_EQ((Bytes{out[i], out[i + 1], out[i + 2], out[i + 3]}),
                      (Bytes{200, 17, 90, 255}))
                << width << " x " << height << " at pixel " << i / 4;
        }
    }
}

// Nearest-pixel shrinking, the failure this filter exists to avoid, would give a picture
// of pure black or pure white here. The border ring, where the edge pixels stand in for
// what lies beyond, is left to the model comparison.
TEST(ResampleExactly, AOnePixelCheckerboardHalvesToMidGrey) {
    Bytes checker;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const unsigned char v = (x + y) % 2 ? 255 : 0;
            checker.insert(checker.end(), {v, v, v, 255});
        }
    }
    const Bytes out = ofResampleRgba(checker.data(), 16, 16, whole(16, 16), 8, 8);
    for (int y = 1; y < 7; ++y) {
        for (int x = 1; x < 7; ++x) {
            // With a step of 2 the four pixels across weigh 0.25, 0.75, 0.75 and 0.25, so odd and
            // even columns get 1 each and black and white balance at 127.5. The tolerance accepts
            // that value rounded either way, to 127 or 128.
            EXPECT_NEAR(out[(y * 8 + x) * 4], 127.5, 0.5) << "pixel " << x << ", " << y;
        }
    }
}

}  // namespace
