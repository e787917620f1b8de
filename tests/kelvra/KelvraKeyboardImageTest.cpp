#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "KelvraFormatEffect.h"
#include "KelvraKeyboardImage.h"
#include "KelvraProgramReader.h"
#include "ofInputState.h"

namespace {

// The browser's key codes, as Shadertoy's programs name keys.
TEST(KelvraKeyboardImageTest, KitKeysGetTheBrowsersKeyCodes) {
    struct Case {
        int kitKey;
        int browser;
    };
    const std::vector<Case> cases = {
        {'a', 65},
        {'Z', 90},
        {'7', 55},
        {' ', 32},
        {13, 13},
        {27, 27},
        {127, 46},
        {OF_KEY_SPECIAL_OFFSET + 100, 37},  // left
        {OF_KEY_SPECIAL_OFFSET + 103, 40},  // down
        {OF_KEY_SPECIAL_OFFSET + 5, 116},   // F5
        {OF_KEY_SPECIAL_OFFSET + 112, 16},  // shift
        {'#', -1},
        {OF_KEY_SPECIAL_OFFSET + 200, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(kelvraBrowserKeyCode(c.kitKey), c.browser) << c.kitKey;
}

class KelvraKeyboardTextureTest : public testing::Test {
protected:
    void SetUp() override {
        headlessWindow();
        resetKitState();
    }
};

// Buffer A keeps, each update, what the keyboard texture holds for 'A' (65) in its three
// rows and for 'B' (66) in row 0. The texture's bytes are 0 or 255, read as exactly 0 or
// 1 into the float buffer, so the values are compared for equality against the rows'
// definitions: held, pressed since the update before, toggled at each press.
TEST_F(KelvraKeyboardTextureTest, AKeySetsItsHeldPressedAndToggleTexels) {
    const std::string json = R"({"Shader": {"renderpass": [
  {"type": "buffer", "name": "Buffer A", "outputs": [{"id": "a", "channel": 0}],
   "inputs": [{"id": "k", "channel": 1, "type": "keyboard",
               "sampler": {"filter": "nearest", "wrap": "clamp", "vflip": "true"}}],
   "code": "void mainImage(out vec4 c, in vec2 p) { c = vec4(texelFetch(iChannel1, ivec2(65, 0), 0).x, texelFetch(iChannel1, ivec2(65, 1), 0).x, texelFetch(iChannel1, ivec2(65, 2), 0).x, texelFetch(iChannel1, ivec2(66, 0), 0).x); }"},
  {"type": "image", "name": "Image", "outputs": [], "inputs": [],
   "code": "void mainImage(out vec4 c, in vec2 p) { c = vec4(0.0); }"}
]}})";
    KelvraProgramSource source;
    std::string error;
    ASSERT_TRUE(kelvraReadProgram("keys.json", json, source, error)) << error;
    EXPECT_TRUE(source.readsKeyboard);
    EXPECT_EQ(source.callerPictures, 0) << "the keyboard is no picture the caller gives";
    KelvraFormatEffect effect;
    std::vector<std::string> messages;
    ASSERT_TRUE(effect.load(source, messages));
    effect.allocate(4, 4);
    struct Step {
        bool aHeld;
        float held, pressed, toggle;
    };
    const std::vector<Step> steps = {
        {false, 0, 0, 0}, {true, 1, 1, 1}, {true, 1, 0, 1},
        {false, 0, 0, 1}, {true, 1, 1, 0}, {false, 0, 0, 0},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        KelvraFrameState state;
        state.keys.set(65, steps[i].aHeld);
        effect.update(state);
        const Texel t = texelAt(readTexels(*effect.graph().getBufferTexture("Buffer A")), 4, 1, 1);
        EXPECT_EQ(t.r, steps[i].held) << "update " << i;
        EXPECT_EQ(t.g, steps[i].pressed) << "update " << i;
        EXPECT_EQ(t.b, steps[i].toggle) << "update " << i;
        EXPECT_EQ(t.a, 0.0f) << "update " << i << ": B was never held";
    }
}

}  // namespace
