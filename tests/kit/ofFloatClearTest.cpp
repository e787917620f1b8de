#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "KelvraTestSupport.h"
#include "ofFloatClear.h"
#include "ofMain.h"

namespace {

constexpr int kW = 13, kH = 9;
constexpr Texel kMarker{0.25f, -3.5f, 7.f, 0.5f};

// GL state a clear ignores (or obeys, for the scissor and the colour mask), set before
// the clear and expected back after it.
struct StateCase {
    const char* name;
    void (*set)();
};

void noState() {}
void scissorAndMask() {
    glEnable(GL_SCISSOR_TEST);
    glScissor(3, 2, 6, 4);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
}
void blendingAndTests() {
    ofEnableAlphaBlending();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NEVER, 0, 0xFF);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_NEVER, 0);
}
void clippingClampingAndLogicOp() {
    const GLdouble nothingPasses[] = {0, 0, 0, -1};
    glClipPlane(GL_CLIP_PLANE0, nothingPasses);
    glEnable(GL_CLIP_PLANE0);
    glClampColor(GL_CLAMP_FRAGMENT_COLOR, GL_TRUE);
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_CLEAR);
    glEnable(GL_POLYGON_STIPPLE);
}
void texturingAndTransforms() {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT_AND_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glViewport(1, 1, 2, 2);
    ofTranslate(100, 0);
    glEnable(GL_LIGHTING);
    glEnable(GL_FOG);
}

const StateCase stateCases[] = {{"Plain", noState},
                                {"ScissorAndColorMask", scissorAndMask},
                                {"BlendingAndTests", blendingAndTests},
                                {"ClippingClampingAndLogicOp", clippingClampingAndLogicOp},
                                {"TexturingAndTransforms", texturingAndTransforms}};

// The state a clear leaves as it was, read back.
struct Observed {
    std::array<GLboolean, 12> enabled{};
    std::array<GLint, 4> viewport{};
    std::array<GLfloat, 4> color{};
    std::array<GLfloat, 16> modelview{};
    std::array<GLint, 2> polygonMode{};
    GLint program = 0, activeTexture = 0, vertexArray = 0, arrayBuffer = 0, clamping = 0;

    static Observed now() {
        Observed o;
        const GLenum capabilities[] = {
            GL_BLEND,        GL_DEPTH_TEST,  GL_STENCIL_TEST,   GL_ALPHA_TEST,
            GL_TEXTURE_2D,   GL_CULL_FACE,   GL_LIGHTING,       GL_FOG,
            GL_SCISSOR_TEST, GL_CLIP_PLANE0, GL_COLOR_LOGIC_OP, GL_POLYGON_STIPPLE};
        for (size_t i = 0; i < o.enabled.size(); ++i) o.enabled[i] = glIsEnabled(capabilities[i]);
        glGetIntegerv(GL_VIEWPORT, o.viewport.data());
        glGetFloatv(GL_CURRENT_COLOR, o.color.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, o.modelview.data());
        glGetIntegerv(GL_POLYGON_MODE, o.polygonMode.data());
        glGetIntegerv(GL_CURRENT_PROGRAM, &o.program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &o.activeTexture);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &o.vertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &o.arrayBuffer);
        glGetIntegerv(GL_CLAMP_FRAGMENT_COLOR, &o.clamping);
        return o;
    }
    bool operator==(const Observed& other) const {
        return enabled == other.enabled && viewport == other.viewport && color == other.color &&
               modelview == other.modelview && polygonMode == other.polygonMode &&
               program == other.program && activeTexture == other.activeTexture &&
               vertexArray == other.vertexArray && arrayBuffer == other.arrayBuffer &&
               clamping == other.clamping;
    }
};

class FloatClearTest : public testing::TestWithParam<StateCase> {
protected:
    void SetUp() override {
        resetKitState();
        ASSERT_TRUE(program.setupShaderFromSource(GL_FRAGMENT_SHADER,
                                                  "void main(){ gl_FragColor = vec4(9.0); }"));
        ASSERT_TRUE(program.linkProgram());
    }
    void TearDown() override {
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        glDisable(GL_ALPHA_TEST);
        glAlphaFunc(GL_ALWAYS, 0);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        glDisable(GL_CLIP_PLANE0);
        glClampColor(GL_CLAMP_FRAGMENT_COLOR, GL_FIXED_ONLY);
        glDisable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_COPY);
        glDisable(GL_POLYGON_STIPPLE);
        resetKitState();
    }

    // The framebuffer holds the marker; then, with the case's state, a program, a vertex
    // array and a buffer of the caller's bound, it is cleared by `clear`. Gives the texels
    // and whether the state came back.
    std::vector<float> clearedUnder(void (*clear)(), bool& stateKept) {
        ofFbo fbo;
        fbo.allocate(kW, kH, GL_RGBA32F_ARB);
        fillTexels(fbo, kMarker);
        fbo.begin();
        GetParam().set();
        program.begin();
        const ofVertexArrayHandle vertexArray = ofVertexArrayHandle::create();
        const ofBufferHandle buffer = ofBufferHandle::create();
        glBindVertexArray(vertexArray.get());
        glBindBuffer(GL_ARRAY_BUFFER, buffer.get());
        const Observed before = Observed::now();
        clear();
        stateKept = Observed::now() == before;
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        program.end();
        fbo.end();
        return readTexels(fbo);
    }

    ofShader program;
};

// What the kit's clear of a float framebuffer gives, texel for texel and bit for bit, is
// what glClear gives under the same state, for colours in [0, 1] as for any other (a float
// target's clear colour is not clamped, and neither is the program's output).
TEST_P(FloatClearTest, GivesWhatGlClearGivesAndKeepsTheState) {
    using Clear = void (*)();
    const std::pair<Clear, Clear> clears[] = {
        {[] { ofClear(51, 153, 255, 0); },
         [] {
             glClearColor(51 / 255.f, 153 / 255.f, 1.f, 0.f);
             glClear(GL_COLOR_BUFFER_BIT);
         }},
        {[] { ofClear(-892.5f, 255e6f, 25.5f, 1785.f); },
         [] {
             glClearColor(-892.5f / 255.f, 255e6f / 255.f, 25.5f / 255.f, 1785.f / 255.f);
             glClear(GL_COLOR_BUFFER_BIT);
         }},
    };
    for (const auto& [byKitClear, byGLClear] : clears) {
        bool keptByKit = false, keptByGL = false;
        const std::vector<float> byKit = clearedUnder(byKitClear, keptByKit);
        const std::vector<float> byGL = clearedUnder(byGLClear, keptByGL);
        EXPECT_TRUE(keptByKit);
        ASSERT_TRUE(keptByGL);
        ASSERT_EQ(byKit.size(), byGL.size());
        size_t differing = 0;
        for (size_t i = 0; i < byKit.size(); ++i) differing += byKit[i] != byGL[i];
        EXPECT_EQ(differing, 0u);
        EXPECT_NE(byKit, std::vector<float>(byKit.size(), kMarker.r)) << "the clear wrote";
    }
}

INSTANTIATE_TEST_SUITE_P(States, FloatClearTest, testing::ValuesIn(stateCases),
                         [](const testing::TestParamInfo<StateCase>& info) {
                             return std::string(info.param.name);
                         });

// Only 32-bit float targets are cleared by drawing: glClear fills the others fast.
TEST(FloatClear, IsDrawnOnlyForFloatTargets) {
    EXPECT_TRUE(ofFloatClear::drawsClearsOf(GL_RGBA32F_ARB));
    EXPECT_FALSE(ofFloatClear::drawsClearsOf(GL_RGBA));
    EXPECT_FALSE(ofFloatClear::drawsClearsOf(GL_RGBA16F));
}

}  // namespace
