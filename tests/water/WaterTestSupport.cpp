#include "WaterTestSupport.h"

#include <algorithm>
#include <cmath>

#include "ofMain.h"
#include "ofQuad.h"

void WaterTest::SetUp() {
    resetKitState();
    ofEnableAlphaBlending();
    pictureFolder_.emplace("water-pictures");
}

void WaterTest::TearDown() {
    pictureFolder_.reset();
    resetKitState();
}

testPictures::RgbaPixels WaterTest::writePicture(const std::string& name, int width, int height,
                                                 testPictures::PngLayout layout) {
    const testPictures::TestPicture picture = testPictures::makePng(layout, width, height);
    pictureFolder_->write(name, picture.file);
    return picture.pixels;
}

std::vector<float> makeTexels(int width, int height, const TexelFunction& texel) {
    std::vector<float> texels;
    texels.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const waterModel::Rgba value = texel(x, y);
            texels.insert(texels.end(), value.begin(), value.end());
        }
    }
    return texels;
}

std::vector<float> makeField(int width, int height, const std::function<float(int x, int y)>& h) {
    return makeTexels(width, height, [&](int x, int y) {
        const float height = h(x, y);
        return waterModel::Rgba{height, height, height, 1.f};
    });
}

waterModel::RgbaImage asImage(const ofFbo& fbo) {
    return waterModel::RgbaImage(static_cast<int>(fbo.getWidth()),
                                 static_cast<int>(fbo.getHeight()), readTexels(fbo));
}

std::vector<float> makeOpaquePicture(int width, int height) {
    return makeTexels(width, height, [](int x, int y) {
        return waterModel::Rgba{0.1f + 0.02f * x, 0.15f + 0.03f * y,
                                0.2f + 0.07f * static_cast<float>((x * 5 + y * 3) % 11), 1.f};
    });
}

void paintTexel(ofxWater& water, int x, int y) {
    water.begin();
    ofSetColor(255);
    ofDrawTexturedQuad(static_cast<float>(x), static_cast<float>(y), 1, 1, 0, 0, 0, 0);
    water.end();
}

float largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    EXPECT_EQ(a.size(), b.size());
    float largest = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    }
    return largest;
}

void LoadedWaterTest::SetUp() {
    WaterTest::SetUp();
    writePicture("picture.png", kWidth, kHeight);
    water.loadBackground("picture.png");
    ASSERT_EQ(water.inputCount, 3);
}
