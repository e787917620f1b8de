#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "ofMain.h"

namespace {

class ShaderTest : public testing::Test {
protected:
    void SetUp() override {
        resetKitState();
        ofSetLogSink([this](ofLogLevel level, const std::string& line) {
            if (level >= OF_LOG_ERROR) errors.push_back(line);
        });
        target.allocate(4, 4, GL_RGBA32F_ARB);
    }
    void TearDown() override { ofSetLogSink(nullptr); }

    // Runs the program over the whole target and gives texel (1, 1).
    Texel runOver(const ofShader& shader) {
        target.begin();
        ofClear(0, 0);
        shader.begin();
        shader.setUniform1f("value", 0.25f);
        shader.setUniform2f("pair", 3.5f, -2.f);
        shader.setUniform1f("notInTheProgram", 9.f);
        glBegin(GL_QUADS);
        glVertex3f(0, 0, 0);
        glVertex3f(4, 0, 0);
        glVertex3f(4, 4, 0);
        glVertex3f(0, 4, 0);
        glEnd();
        shader.end();
        target.end();
        return texelAt(readTexels(target), 4, 1, 1);
    }

    std::vector<std::string> errors;
    ofFbo target;
};

TEST_F(ShaderTest, ABuiltProgramSeesItsUniformsAndIgnoresUnknownNames) {
    ofShader shader;
    ASSERT_TRUE(
        shader.setupShaderFromSource(GL_FRAGMENT_SHADER,
                                     "uniform float value; uniform vec2 pair;"
                                     "void main(){ gl_FragColor = vec4(value, pair, 1.0); }"));
    EXPECT_TRUE(shader.linkProgram());
    EXPECT_TRUE(shader.isLoaded());
    const Texel t = runOver(shader);
    EXPECT_EQ(t.r, 0.25f);
    EXPECT_EQ(t.g, 3.5f);
    EXPECT_EQ(t.b, -2.f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ShaderTest, TextThatDoesNotCompileIsLoggedAndLeavesNothingToLink) {
    ofShader shader;
    EXPECT_FALSE(shader.setupShaderFromSource(GL_FRAGMENT_SHADER, "void main(){ oops }"));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("compile"), std::string::npos);
    EXPECT_FALSE(shader.linkProgram());
    EXPECT_FALSE(shader.isLoaded());
    // Not loaded: begin and the uniforms do nothing, so the quad is drawn fixed-function in
    // the current colour.
    ofSetColor(150);
    EXPECT_FLOAT_EQ(runOver(shader).r, 150.f / 255.f);
}

TEST_F(ShaderTest, TextThatCompilesButDoesNotLinkStillCountsAsBuilt) {
    ofShader shader;
    ASSERT_TRUE(shader.setupShaderFromSource(GL_FRAGMENT_SHADER,
                                             "void helper(){ gl_FragColor = vec4(1.0); }"));
    EXPECT_TRUE(shader.linkProgram());
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("link"), std::string::npos);
    ofSetColor(255);
    EXPECT_EQ(runOver(shader).r, 1.f);
}

TEST_F(ShaderTest, UnloadLeavesTheProgramEmptyAndABindLeavesUnitZeroActive) {
    ofShader shader;
    ASSERT_TRUE(shader.setupShaderFromSource(
        GL_FRAGMENT_SHADER,
        "uniform sampler2DRect picture; void main(){ gl_FragColor = texture2DRect(picture, "
        "gl_TexCoord[0].st); }"));
    ASSERT_TRUE(shader.linkProgram());
    ofFbo picture;
    picture.allocate(2, 2, GL_RGBA32F_ARB);
    shader.begin();
    shader.setUniformTexture("picture", picture.getTextureReference(), 3);
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE3);
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &bound);
    glActiveTexture(GL_TEXTURE0);
    shader.end();
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(static_cast<GLuint>(bound), picture.getTextureReference().getTextureId());

    shader.unload();
    EXPECT_FALSE(shader.isLoaded());
    EXPECT_EQ(shader.getProgram(), 0u);
    EXPECT_FALSE(shader.linkProgram());
}

}  // namespace
