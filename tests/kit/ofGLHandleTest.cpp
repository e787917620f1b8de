#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "HeadlessGL.h"
#include "KelvraTestSupport.h"
#include "ofMain.h"
#include "ofQuad.h"

namespace {

constexpr Texel kMarker{0.25f, 0.5f, 0.75f, 1};

class GLHandleTest : public testing::Test {
protected:
    void SetUp() override { resetKitState(); }
};

// A moved-from handle owns nothing, so the name is deleted once, by its new owner: a
// name handed out afterwards (which the GL may take from the freed ones) stays alive
// when the emptied handle goes.
TEST_F(GLHandleTest, AMovedNameIsDeletedOnceByItsNewOwner) {
    GLuint name = 0;
    {
        ofTextureHandle first = ofTextureHandle::create();
        glBindTexture(GL_TEXTURE_2D, first.get());
        glBindTexture(GL_TEXTURE_2D, 0);
        name = first.get();
        ofTextureHandle second(std::move(first));
        EXPECT_EQ(first.get(), 0u);
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), name);
        EXPECT_TRUE(glIsTexture(name));
    }
    EXPECT_FALSE(glIsTexture(name));

    ofTextureHandle emptied = ofTextureHandle::create();
    ofTextureHandle owner = std::move(emptied);
    owner.reset();
    ofTextureHandle later = ofTextureHandle::create();
    glBindTexture(GL_TEXTURE_2D, later.get());
    glBindTexture(GL_TEXTURE_2D, 0);
    { ofTextureHandle gone = std::move(emptied); }
    EXPECT_TRUE(glIsTexture(later.get()));
}

TEST_F(GLHandleTest, AMovedTextureDrawsWhereItWentAndTheOldOneAllocatesAnew) {
    ofFbo source;
    source.allocate(3, 2, GL_RGBA32F_ARB);
    fillTexels(source, kMarker);
    ofFbo moved(std::move(source));
    EXPECT_FALSE(source.isAllocated());
    EXPECT_EQ(source.getWidth(), 0.f);
    EXPECT_FALSE(source.getTextureReference().isAllocated());
    EXPECT_EQ(moved.getWidth(), 3.f);
    EXPECT_TRUE(everyTexelIs(moved, kMarker));

    ofTexture texture = std::move(moved.getTextureReference());
    EXPECT_FALSE(moved.getTextureReference().isAllocated());
    EXPECT_EQ(moved.getTextureReference().getInternalFormat(), 0);
    EXPECT_EQ(texture.getWidth(), 3.f);
    EXPECT_EQ(texture.getInternalFormat(), GL_RGBA32F_ARB);

    ofFbo copy;
    copy.allocate(3, 2, GL_RGBA32F_ARB);
    copy.begin();
    ofClear(0, 255);
    texture.draw(0, 0);
    copy.end();
    EXPECT_TRUE(everyTexelIs(copy, kMarker));

    source.allocate(2, 2, GL_RGBA32F_ARB);
    fillTexels(source, Texel{1, 0, 0, 1});
    EXPECT_TRUE(everyTexelIs(source, Texel{1, 0, 0, 1}));
    EXPECT_TRUE(everyTexelIs(copy, kMarker));
}

TEST_F(GLHandleTest, AMovedFramebufferIsDrawnIntoAndTheOldOneIsEmpty) {
    ofFbo original;
    original.allocate(4, 4, GL_RGBA32F_ARB);
    ofFbo assigned;
    assigned.allocate(2, 2, GL_RGBA32F_ARB);
    assigned = std::move(original);
    EXPECT_FALSE(original.isAllocated());
    EXPECT_EQ(original.getFbo(), 0u);
    ASSERT_EQ(assigned.getWidth(), 4.f);
    assigned.begin();
    ofClear(64, 255);
    assigned.end();
    EXPECT_TRUE(everyTexelIs(assigned, Texel{64 / 255.f, 64 / 255.f, 64 / 255.f, 1}));
}

TEST_F(GLHandleTest, AMovedProgramRunsAndTheOldOneIsNotLoaded) {
    ofShader original;
    original.setupShaderFromSource(GL_FRAGMENT_SHADER,
                                   "uniform float value;"
                                   "void main(){ gl_FragColor = vec4(value, 0.0, 0.0, 1.0); }");
    ASSERT_TRUE(original.linkProgram());
    ofShader moved(std::move(original));
    EXPECT_FALSE(original.isLoaded());
    EXPECT_EQ(original.getProgram(), 0u);
    // Every call on the emptied program does nothing, and raises no GL error.
    original.begin();
    original.setUniform1f("value", 1.f);
    original.end();

    ofFbo target;
    target.allocate(2, 2, GL_RGBA32F_ARB);
    target.begin();
    moved.begin();
    moved.setUniform1f("value", 0.5f);
    ofDrawTexturedQuad(0, 0, 2, 2, 0, 0, 2, 2);
    moved.end();
    target.end();
    EXPECT_TRUE(everyTexelIs(target, Texel{0.5f, 0, 0, 1}));
}

}  // namespace
