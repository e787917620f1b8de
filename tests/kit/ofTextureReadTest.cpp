#include <gtest/gtest.h>

#include <vector>

#include "HeadlessGL.h"
#include "ofMain.h"

namespace {

class TextureReadTest : public testing::Test {
protected:
    void SetUp() override { headlessWindow(); }
};

// 8-bit texels come back as c / 255, which a float holds to within half a unit in its
// last place: 1e-6 is far below any difference of one step (1 / 255).
TEST_F(TextureReadTest, EightBitTexelsReadAsTheirFractionsOf255RowZeroFirst) {
    const int w = 3, h = 2;
    std::vector<unsigned char> rgba(w * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 11);
    ofTexture texture;
    texture.loadData(rgba.data(), w, h);
    std::vector<float> read = {42.f};
    texture.readPixels(read);

    ASSERT_EQ(read.size(), rgba.size());
    for (size_t i = 0; i < rgba.size(); ++i) {
        EXPECT_NEAR(read[i], rgba[i] / 255.f, 1e-6f) << "component " << i;
    }
}

// Float storage keeps every value it was given, exactly.
TEST_F(TextureReadTest, FloatTexelsReadBackExactly) {
    ofFbo fbo;
    fbo.allocate(4, 3, GL_RGBA32F_ARB);
    std::vector<float> written(4 * 3 * 4);
    for (size_t i = 0; i < written.size(); ++i) written[i] = -1.5f + 0.37f * i;
    writeTexels(fbo, written);
    std::vector<float> read;
    fbo.getTextureReference().readPixels(read);
    EXPECT_EQ(read, written);
}

// Floats loaded into a texture of no storage yet make a float one of that size, and keep
// every value (beyond 0..1 too) exactly; loaded again at the same size they replace them.
TEST_F(TextureReadTest, LoadedFloatTexelsReadBackExactly) {
    const int w = 5, h = 2;
    std::vector<float> written(w * h * 4);
    ofTexture texture;
    for (const float start : {-3.25f, 7.5f}) {
        for (size_t i = 0; i < written.size(); ++i) written[i] = start + 0.37f * i;
        texture.loadData(written.data(), w, h);
        std::vector<float> read;
        texture.readPixels(read);
        EXPECT_EQ(read, written);
    }
    EXPECT_EQ(texture.getInternalFormat(), GL_RGBA32F);
    EXPECT_EQ(texture.getWidth(), w);
}

TEST_F(TextureReadTest, AnEmptyTextureReadsAsNothing) {
    const ofTexture empty;
    std::vector<float> read(8, 1.f);
    empty.readPixels(read);
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
