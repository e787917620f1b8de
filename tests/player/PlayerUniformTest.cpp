#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerTestSupport.h"

namespace {

// An int, a mat4 and a vec3, each written into its own channel so that the window shows
// whether each value arrived.
const char* const kTypedProgram =
    "uniform int k;\n"
    "uniform mat4 m;\n"
    "uniform vec3 col;\n"
    "void main() {\n"
    "    gl_FragColor = vec4(float(k) / 10.0, m[3][2], col.g, 1.0);\n"
    "}\n";

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class PlayerUniformTest : public PlayerRunTest {};

TEST_F(PlayerUniformTest, IntsAndMatricesArriveAndValuesThatDoNotFitSaySoOnEveryBuild) {
    const std::string program = folder.write("typed.frag", kTypedProgram);
    // m[3][2] is the 15th value: the matrix's values go in column after column.
    const std::string matrix = "m=0,0,0,0,0,0,0,0,0,0,0,0,0,0,0.6,0";
    testing::internal::CaptureStderr();
    run({program, "--size", "4x4", "--uniform", "k=3", "--uniform", matrix, "--uniform", "col=1",
         "--uniform", "zz=1", "--uniform", "k=2.5"},
        PlayerApp::Mode::Live, 3, [&](int frame, PlayerApp&) {
            const std::vector<unsigned char> pixels = readWindow();
            // 8 bits round to the nearest 255th; a tie may go either way, hence 1 step.
            EXPECT_NEAR(pixels[0], 0.3 * 255, 1) << "frame " << frame;
            EXPECT_NEAR(pixels[1], 0.6 * 255, 1) << "frame " << frame;
            // col keeps the program's own value, 0.
            EXPECT_EQ(pixels[2], 0) << "frame " << frame;
            // The same program saved again with another layout is built again.
            if (frame == 0) folder.write("typed.frag", std::string("\n") + kTypedProgram);
        });
    const std::string said = testing::internal::GetCapturedStderr();
    const std::vector<std::string> expected = {
        "effectPlayer: --uniform col=1 is ignored: col is a vec3: expected 3 numbers\n",
        "effectPlayer: --uniform zz=1 is ignored: the program uses no uniform or parameter zz\n",
        "effectPlayer: --uniform k=2.5 is ignored: k is an int: expected one whole number\n",
    };
    // Once at the start, once after the save.
    for (const std::string& line : expected) EXPECT_EQ(occurrences(said, line), 2) << said;
    EXPECT_EQ(occurrences(said, "is ignored"), 6) << said;
}

// The player's own uniforms took a --uniform silently in place of the clock or the size,
// and an int of 2^31 or more reached the program as -2^31: both are refused in one line,
// and the program sees the player's time and its own int.
TEST_F(PlayerUniformTest, ThePlayersOwnUniformsAndIntsBeyondRangeAreRefused) {
    const std::string program = folder.write(
        "clock.frag",
        "uniform float time;\nuniform vec2 resolution;\nuniform int k;\n"
        "void main() { gl_FragColor = vec4(time, resolution.x / 8.0, float(k) / 10.0, 1.0); }\n");
    testing::internal::CaptureStderr();
    run({program, "--size", "4x4", "--uniform", "time=500", "--uniform", "resolution=0,0",
         "--uniform", "k=2147483648", "--uniform", "k=1e10", "--uniform", "k=-2147483904"},
        PlayerApp::Mode::Recording, 1, [&](int, PlayerApp&) {
            const std::vector<unsigned char> pixels = readWindow();
            // The first frame's time is at most one 1/60 s step (4.25 of 255; 500 would be
            // 255) and the window 4 wide (green half); k keeps the program's 0.
            EXPECT_LE(pixels[0], 5);
            EXPECT_NEAR(pixels[1], 0.5 * 255, 1);
            EXPECT_EQ(pixels[2], 0);
        });
    const std::string said = testing::internal::GetCapturedStderr();
    for (const char* line :
         {"effectPlayer: --uniform time=500 is ignored: time is the player's own, set every "
          "frame\n",
          "effectPlayer: --uniform resolution=0,0 is ignored: resolution is the player's own, set "
          "every frame\n",
          "effectPlayer: --uniform k=2147483648 is ignored: k is an int: 2147483648 is beyond "
          "an int's range\n",
          "effectPlayer: --uniform k=1e10 is ignored: k is an int: 10000000000 is beyond an "
          "int's range\n",
          "effectPlayer: --uniform k=-2147483904 is ignored: k is an int: -2147483904 is beyond "
          "an int's range\n"}) {
        EXPECT_EQ(occurrences(said, line), 1) << line << " in\n" << said;
    }
    EXPECT_EQ(occurrences(said, "beyond an int's range"), 3) << said;
}

}  // namespace
