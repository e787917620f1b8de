#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerStart.h"
#include "PlayerTestSupport.h"
#include "ofImageEncoder.h"

namespace {

struct FitCase {
    const char* fit;
    // The columns of the 20 x 20 input that the 10 x 20 red picture covers.
    int firstColumn, lastColumn;
};

class PlayerFitTest : public PlayerRunTest, public testing::WithParamInterface<FitCase> {};

// A flat picture keeps its colour under any scaling, so where it lands is the whole check.
TEST_P(PlayerFitTest, ThePictureLandsWhereTheFitPutsIt) {
    std::vector<unsigned char> pixels(10 * 20 * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 3] = 255;
    std::string reason;
    ASSERT_TRUE(ofWriteImageFile(folder.path("red.png"), pixels.data(), 10, 20, reason)) << reason;
    const std::string program =
        folder.write("show.frag",
                     "uniform sampler2DRect tex0;\n"
                     "void main() { gl_FragColor = texture2DRect(tex0, gl_FragCoord.xy); }\n");
    run({program, folder.path("red.png"), "--size", "20x20", "--fit", GetParam().fit},
        PlayerApp::Mode::Recording, 1, [&](int, PlayerApp&) {
            const std::vector<unsigned char> window = readWindow();
            int wrong = 0;
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 20; ++x) {
                    const bool covered = x >= GetParam().firstColumn && x <= GetParam().lastColumn;
                    wrong += window[(y * 20 + x) * 4] != (covered ? 255 : 0);
                }
            }
            EXPECT_EQ(wrong, 0);
        });
}

INSTANTIATE_TEST_SUITE_P(Modes, PlayerFitTest,
                         testing::Values(FitCase{"none", 0, 9}, FitCase{"contain", 5, 14},
                                         FitCase{"cover", 0, 19}),
                         [](const testing::TestParamInfo<FitCase>& info) {
                             return std::string(info.param.fit);
                         });

// Only what reaches the GL must fit it: a picture wider than the largest texture is
// scaled on the CPU to the input's size first. At its own size it is refused.
class PlayerWideFitTest : public PlayerRunTest {};

TEST_F(PlayerWideFitTest, APictureWiderThanTheGLTakesFitsOnlyWhenFitted) {
    constexpr int kWide = 20000;
    std::vector<unsigned char> pixels(static_cast<size_t>(kWide) * 2 * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 3] = 255;
    std::string reason;
    ASSERT_TRUE(ofWriteImageFile(folder.path("wide.png"), pixels.data(), kWide, 2, reason))
        << reason;
    const std::string program =
        folder.write("show.frag",
                     "uniform sampler2DRect tex0;\n"
                     "void main() { gl_FragColor = texture2DRect(tex0, gl_FragCoord.xy); }\n");
    PlayerOptionsResult atOwnSize = parsePlayerOptions({program, folder.path("wide.png")});
    std::string text;
    EXPECT_FALSE(preparePlayer(atOwnSize.options, text, reason));
    EXPECT_NE(reason.find("texture limit"), std::string::npos) << reason;
    // Covered, the red picture fills the whole input.
    run({program, folder.path("wide.png"), "--size", "20x20", "--fit", "cover"},
        PlayerApp::Mode::Recording, 1,
        [&](int, PlayerApp&) { EXPECT_EQ(pixelsNotOfColour(readWindow(), 20, 255, 0, 0), 0); });
}

}  // namespace
