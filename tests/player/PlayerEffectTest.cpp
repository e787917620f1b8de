#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KelvraDefaultProgram.h"
#include "LifeModel.h"
#include "PlayerTestSupport.h"
#include "TestPictures.h"

namespace {

using testPictures::PngLayout;

// Red counts the passes through the feedback chain, green shows "frame": both in 255ths,
// which an 8-bit framebuffer keeps exactly.
const char* const kCountingProgram =
    "uniform sampler2DRect backbuffer;\n"
    "uniform float frame;\n"
    "void main() {\n"
    "  float passes = texture2DRect(backbuffer, gl_FragCoord.xy).r;\n"
    "  gl_FragColor = vec4(passes + 1.0 / 255.0, frame / 255.0, 0.0, 1.0);\n"
    "}\n";

class PlayerEffectTest : public PlayerRunTest, public testing::WithParamInterface<int> {};

TEST_P(PlayerEffectTest, EveryPassReadsTheOutputOfThePassBeforeIt) {
    const int passes = GetParam();
    const std::string program = folder.write("count.frag", kCountingProgram);
    constexpr int kFrames = 12;
    run({program, "--size", "8x4", "--passes", std::to_string(passes)}, PlayerApp::Mode::Recording,
        kFrames, [&](int frame, PlayerApp&) {
            // The kit runs one update at start-up, before frame 0's.
            const int updates = frame + 2;
            const std::vector<unsigned char> pixels = readWindow();
            EXPECT_EQ(pixels[0], updates * passes) << "frame " << frame;
            EXPECT_EQ(pixels[1], updates - 1) << "frame " << frame;
        });
}

INSTANTIATE_TEST_SUITE_P(Passes, PlayerEffectTest, testing::Values(1, 3));

class PlayerInputTest : public PlayerRunTest {};

TEST_F(PlayerInputTest, UniformsFromTheCommandLineReachTheProgram) {
    const std::string program =
        folder.write("uniforms.frag",
                     "uniform float a; uniform vec2 b; uniform vec3 c; uniform vec4 d;\n"
                     "void main() { gl_FragColor = vec4(a, b.y, c.z, d.w); }\n");
    run({program, "--size", "4x4", "--uniform", "a=0.2", "--uniform", "b=9,0.4", "--uniform",
         "c=9,9,0.6", "--uniform", "d=9,9,9,0.8"},
        PlayerApp::Mode::Recording, 1, [&](int, PlayerApp&) {
            const std::vector<unsigned char> pixels = readWindow();
            // Converting to 8 bits rounds to the nearest 255th; a driver may round the
            // other way at a tie, hence one step of slack.
            EXPECT_NEAR(pixels[0], 0.2 * 255, 1);
            EXPECT_NEAR(pixels[1], 0.4 * 255, 1);
            EXPECT_NEAR(pixels[2], 0.6 * 255, 1);
            EXPECT_NEAR(pixels[3], 0.8 * 255, 1);
        });
}

// The input's texels against the picture drawn at its own size in the top-left corner,
// opaque black around it.
void expectPictureInInput(const ofTexture& input, const testPictures::TestPicture& picture) {
    const std::vector<float> texels = readTexels(input);
    const int width = static_cast<int>(input.getWidth());
    int wrong = 0;
    for (int y = 0; y < static_cast<int>(input.getHeight()); ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inside = x < picture.pixels.width && y < picture.pixels.height;
            const Texel texel = texelAt(texels, width, x, y);
            const float got[4] = {texel.r, texel.g, texel.b, texel.a};
            for (int channel = 0; channel < 4; ++channel) {
                const int expected =
                    inside ? picture.pixels.rgba[(y * picture.pixels.width + x) * 4 + channel]
                           : (channel == 3 ? 255 : 0);
                wrong += std::lround(got[channel] * 255) != expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(PlayerInputTest, PicturesGoToTheInputsInOrderAtTheirOwnSizeAndMissingOnesAreBlack) {
    const testPictures::TestPicture first = testPictures::makePng(PngLayout::Rgba, 24, 12);
    const testPictures::TestPicture second = testPictures::makePng(PngLayout::Rgb, 10, 20);
    const std::string program = folder.write(
        "inputs.frag",
        "uniform sampler2DRect tex0; uniform sampler2DRect tex1; uniform sampler2DRect tex2;\n"
        "uniform vec2 size1;\n"
        "void main() { gl_FragColor = texture2DRect(tex1, gl_FragCoord.xy) + "
        "texture2DRect(tex2, gl_FragCoord.xy) + 0.0 * texture2DRect(tex0, vec2(0.5)); }\n");
    run({program, folder.write("first.png", first.file), folder.write("second.png", second.file),
         "--size", "32x24"},
        PlayerApp::Mode::Recording, 1, [&](int, PlayerApp& app) {
            KelvraFormatEffect& effect = app.getEffect();
            ASSERT_EQ(effect.getPictureCount(), 3);
            expectPictureInInput(effect.getPictureTexture(0), first);
            expectPictureInInput(effect.getPictureTexture(1), second);
            expectPictureInInput(effect.getPictureTexture(2), testPictures::TestPicture{});
            // The program sees tex1 as the second picture: the window shows it top-left.
            const std::vector<unsigned char> pixels = readWindow();
            EXPECT_EQ(pixels[0], second.pixels.rgba[0]);
            const size_t lastPixel = (19 * 32 + 9) * 4;
            EXPECT_EQ(pixels[lastPixel + 1], second.pixels.rgba[(19 * 10 + 9) * 4 + 1]);
        });
}

TEST_F(PlayerInputTest, WithoutASizeTheWindowTakesTheFirstPicturesSize) {
    const testPictures::TestPicture picture = testPictures::makePng(PngLayout::Rgb, 50, 30);
    const std::string program = folder.write("size.frag", solidProgram(0, 1, 0));
    run({program, folder.write("picture.png", picture.file)}, PlayerApp::Mode::Recording, 1,
        [&](int, PlayerApp& app) {
            EXPECT_EQ(ofGetWidth(), 50);
            EXPECT_EQ(ofGetHeight(), 30);
            EXPECT_EQ(app.getEffect().graph().getWidth(), 50);
            EXPECT_EQ(app.getEffect().graph().getHeight(), 30);
        });
}

std::string exampleText(const std::string& name) {
    std::ifstream file(std::string(EXAMPLE_EFFECTS_FOLDER) + "/" + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Which cells a picture seeds: those brighter than half, by the weights the example
// uses. A pixel within rounding of the threshold would make the seed depend on the
// driver's arithmetic, so the test picture must have none.
std::vector<bool> lifeSeed(const testPictures::RgbaPixels& pixels, int& ambiguous) {
    std::vector<bool> cells(static_cast<size_t>(pixels.width) * pixels.height);
    ambiguous = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const unsigned char* p = &pixels.rgba[i * 4];
        const double brightness = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255;
        ambiguous += std::abs(brightness - 0.5) < 1e-4;
        cells[i] = brightness >= 0.5;
    }
    return cells;
}

TEST_F(PlayerInputTest, LifeMatchesTheCpuModelExactlyForAHundredGenerations) {
    constexpr int kWidth = 48, kHeight = 32, kGenerations = 100;
    const testPictures::TestPicture seed = testPictures::makePng(PngLayout::Rgb, kWidth, kHeight);
    int ambiguous = 0;
    LifeModel model(kWidth, kHeight, lifeSeed(seed.pixels, ambiguous));
    ASSERT_EQ(ambiguous, 0);
    const int seeded = model.countAlive();
    ASSERT_GT(seeded, kWidth * kHeight / 10);
    for (int generation = 0; generation < kGenerations; ++generation) model.step();
    ASSERT_GT(model.countAlive(), 0) << "a board that dies out would check little";

    const std::string program = folder.write("life.frag", exampleText("life.frag"));
    // The kit's start-up update seeds the board; each frame's update is one generation.
    run({program, folder.write("seed.png", seed.file)}, PlayerApp::Mode::Recording, kGenerations,
        [&](int frame, PlayerApp& app) {
            if (frame < kGenerations - 1) return;
            const std::vector<float> texels =
                readTexels(app.getEffect().graph().getOutputTexture());
            int wrong = 0;
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    wrong += (texelAt(texels, kWidth, x, y).r > 0.5f) != model.alive(x, y);
                }
            }
            EXPECT_EQ(wrong, 0);
        });
}

// Every example builds and runs in the player; the clock is the framework's own default.
TEST_F(PlayerInputTest, EveryExampleBuilds) {
    const char* const examples[] = {"clock.frag",        "life.frag",  "trail.frag",
                                    "kaleidoscope.frag", "edges.frag", "reaction.frag"};
    const testPictures::TestPicture picture = testPictures::makePng(PngLayout::Rgb, 64, 48);
    const std::string picturePath = folder.write("picture.png", picture.file);
    for (const char* name : examples) {
        SCOPED_TRACE(name);
        const std::string program = folder.write(name, exampleText(name));
        run({program, picturePath}, PlayerApp::Mode::Recording, 2, [&](int, PlayerApp& app) {
            EXPECT_EQ(app.getEffect().graph().getPasses().at(0).text, exampleText(name));
            EXPECT_FALSE(app.getOverlay().isShowing());
        });
    }
    EXPECT_EQ(exampleText("clock.frag"), kelvraDefaultProgram);
}

}  // namespace
