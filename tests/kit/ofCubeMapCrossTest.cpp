#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HeadlessGL.h"
#include "ofCubeMapCross.h"
#include "ofMain.h"
#include "ofQuad.h"

namespace {

constexpr int kSide = 2;
constexpr int kColumns = 16, kRows = 8;  // directions: a grid of longitude and latitude
constexpr float kPi = 3.14159265f;

// The direction the shader reads for output texel (x, y): cell centres of the grid, so
// that no direction has two components of equal size, where a face edge would be.
void directionOf(int x, int y, float d[3]) {
    const float longitude = (x + 0.5f) * 2 * kPi / kColumns;
    const float latitude = (y + 0.5f) * kPi / kRows - kPi / 2;
    d[0] = std::cos(latitude) * std::cos(longitude);
    d[1] = std::sin(latitude);
    d[2] = std::cos(latitude) * std::sin(longitude);
}

// The GL's selection of a cube map image: the face of the largest component and the
// face coordinates (sc, tc) that the GL defines for it; the texel is where (sc / |ma| + 1)
// / 2 falls. Then where that face texel lies in the cross, its face seen top row first.
struct CrossTexel {
    int x, y;
    bool nearAnEdge;
};
CrossTexel glSelection(const float d[3]) {
    const float ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    int column = 0, row = 0;
    float sc = 0, tc = 0, ma = 0;
    if (ax >= ay && ax >= az) {
        ma = ax;
        row = 1;
        column = d[0] > 0 ? 2 : 0;  // +X, -X
        sc = d[0] > 0 ? -d[2] : d[2];
        tc = -d[1];
    } else if (ay >= az) {
        ma = ay;
        column = 1;
        row = d[1] > 0 ? 0 : 2;  // +Y, -Y
        sc = d[0];
        tc = d[1] > 0 ? d[2] : -d[2];
    } else {
        ma = az;
        row = 1;
        column = d[2] > 0 ? 1 : 3;  // +Z, -Z
        sc = d[2] > 0 ? d[0] : -d[0];
        tc = -d[1];
    }
    const float s = (sc / ma + 1) / 2 * kSide, t = (tc / ma + 1) / 2 * kSide;
    const bool nearAnEdge =
        std::fabs(s - std::round(s)) < 1e-3f || std::fabs(t - std::round(t)) < 1e-3f;
    const int i = std::min(kSide - 1, static_cast<int>(s)),
              j = std::min(kSide - 1, static_cast<int>(t));
    return {column * kSide + i, row * kSide + j, nearAnEdge};
}

class ofCubeMapCrossTest : public testing::Test {
protected:
    void SetUp() override {
        headlessWindow();
        resetKitState();
    }
};

// Every texel of the cross says where it is (red its column, green its row, in 255ths), so
// a read names the texel it landed on. Reads at nearest filtering by the grid's directions
// land on the texel the GL's table of cube map faces picks (a direction within 1/1000 of a
// texel edge is left out, where rounding may pick either side).
TEST_F(ofCubeMapCrossTest, EachDirectionReadsTheFaceTexelTheGlDefines) {
    std::vector<unsigned char> cross;
    for (int y = 0; y < 3 * kSide; ++y) {
        for (int x = 0; x < 4 * kSide; ++x) {
            cross.insert(cross.end(),
                         {static_cast<unsigned char>(x), static_cast<unsigned char>(y), 0, 255});
        }
    }
    ofTexture cube;
    ASSERT_TRUE(ofLoadCubeMapCross(cube, cross, 4 * kSide, 3 * kSide));
    EXPECT_EQ(cube.getTextureTarget(), static_cast<GLenum>(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(cube.getWidth(), kSide);
    ofShader shader;
    ASSERT_TRUE(shader.setupShaderFromSource(GL_FRAGMENT_SHADER, R"(#version 330
uniform samplerCube cube;
out vec4 color;
void main() {
    vec2 cell = floor(gl_FragCoord.xy);
    float longitude = (cell.x + 0.5) * 2.0 * 3.14159265 / 16.0;
    float latitude = (cell.y + 0.5) * 3.14159265 / 8.0 - 3.14159265 / 2.0;
    vec3 d = vec3(cos(latitude) * cos(longitude), sin(latitude), cos(latitude) * sin(longitude));
    color = texture(cube, d);
}
)"));
    ASSERT_TRUE(shader.linkProgram());
    ofSampler nearest;
    nearest.allocate(GL_NEAREST);
    ofFbo out;
    out.allocate(kColumns, kRows, GL_RGBA32F);
    out.begin();
    shader.begin();
    shader.setUniformTexture("cube", cube, 1);
    nearest.bind(1);
    ofDrawTexturedQuad(0, 0, kColumns, kRows, 0, 0, kColumns, kRows);
    ofSampler::unbind(1);
    shader.end();
    out.end();
    const std::vector<float> texels = readTexels(out);
    int checked = 0;
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            float d[3];
            directionOf(x, y, d);
            const CrossTexel expected = glSelection(d);
            if (expected.nearAnEdge) continue;
            ++checked;
            const Texel t = texelAt(texels, kColumns, x, y);
            EXPECT_EQ(std::lround(t.r * 255), expected.x) << x << "," << y;
            EXPECT_EQ(std::lround(t.g * 255), expected.y) << x << "," << y;
        }
    }
    EXPECT_GT(checked, kColumns * kRows / 2);
    EXPECT_FALSE(ofLoadCubeMapCross(cube, cross, 4 * kSide, 4 * kSide)) << "not a 4 x 3 cross";
}

}  // namespace
