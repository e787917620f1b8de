#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeclaredUniforms.h"
#include "KelvraProgramReader.h"

namespace {

struct RangeCase {
    const char* comment;
    bool taken;
    float minimum, maximum;
};

TEST(DeclaredUniformsTest, ARangeCommentIsMinDotDotMaxWithWordsAfterItLeftAlone) {
    const RangeCase cases[] = {
        {"// 0.0 .. 10.0", true, 0, 10},
        {"  //-1..1", true, -1, 1},
        {"// .5 .. 2e1 the gain", true, 0.5f, 20},
        {"// 0 .. 1\r", true, 0, 1},
        {"", false, 0, 0},
        {"// the gain", false, 0, 0},
        {"// 1 .. 1", false, 0, 0},
        {"// 2 .. 1", false, 0, 0},
        {"// 0 .. x", false, 0, 0},
        {"// 0 ... 1", false, 0, 0},
        {"/* 0 .. 1 */", false, 0, 0},
        {"// 0 .. 1e99", false, 0, 0},
        {"// 0.. 1", true, 0, 1},
        {"//0 ..1", true, 0, 1},
    };
    for (const RangeCase& c : cases) {
        float minimum = -7, maximum = -7;
        EXPECT_EQ(parseRangeComment(c.comment, minimum, maximum), c.taken) << c.comment;
        EXPECT_EQ(minimum, c.taken ? c.minimum : -7.f) << c.comment;
        EXPECT_EQ(maximum, c.taken ? c.maximum : -7.f) << c.comment;
    }
}

// The user's uniforms in order, each once, with their comments' ranges; samplers and the
// framework's own uniforms are not the user's.
TEST(DeclaredUniformsTest, TheUsersUniformsComeWithTheirCommentsRanges) {
    const std::string text =
        "uniform float gain; // 0.0 .. 10.0\n"
        "uniform sampler2DRect tex0;\n"
        "uniform float time;\n"
        "uniform vec3 tint;\n"
        "  uniform int steps;   // 0 .. 8 steps\n"
        "uniform float gain; // 5 .. 6\n"
        "void main() { gl_FragColor = vec4(gain, tint.r, float(steps), 1.0); }\n";
    KelvraProgramSource source;
    std::string error;
    ASSERT_TRUE(kelvraReadProgram("/tmp/gain.frag", text, source, error)) << error;
    const std::vector<DeclaredUniform> found = findDeclaredUniforms(source);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "gain");
    EXPECT_EQ(found[0].type, "float");
    EXPECT_TRUE(found[0].hasRange);
    EXPECT_EQ(found[0].minimum, 0.f);
    EXPECT_EQ(found[0].maximum, 10.f);
    EXPECT_EQ(found[1].name, "tint");
    EXPECT_FALSE(found[1].hasRange);
    EXPECT_EQ(found[2].name, "steps");
    EXPECT_EQ(found[2].type, "int");
    EXPECT_TRUE(found[2].hasRange);
    EXPECT_EQ(found[2].maximum, 8.f);
}

TEST(DeclaredUniformsTest, AUniformOnALineAsLongAsAFileKeepsItsRange) {
    const std::string spaces((1 << 20) - 64, ' ');
    const std::string text = "uniform float" + spaces + "gain" + spaces + "; //" + spaces +
                             "0 .. 4\nvoid main() { gl_FragColor = vec4(gain); }\n";
    KelvraProgramSource source;
    std::string error;
    ASSERT_TRUE(kelvraReadProgram("/tmp/gain.frag", text, source, error)) << error;
    const std::vector<DeclaredUniform> found = findDeclaredUniforms(source);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "gain");
    EXPECT_TRUE(found[0].hasRange);
    EXPECT_EQ(found[0].maximum, 4.f);
}

}  // namespace
