#include <gtest/gtest.h>

#include <string>

#include "KelvraProgramReader.h"
#include "KelvraSizeExpression.h"

namespace {

bool evaluate(const std::string& expression, double& value, std::string& reason) {
    return kelvraEvaluateSizeExpression(
        expression, [](const std::string& name, double& v) { return v = 640, name == "WIDTH"; },
        value, reason);
}

std::string repeated(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

}  // namespace

// Brackets, calls and signs nested 50 000 deep (a 100 KB size) overflowed the stack; past
// the bound they are refused, up to it they are read.
TEST(KelvraSizeExpressionTest, NestingIsBoundedAndRefusedPastTheBound) {
    const int deep = 50000, fits = kDeepestSizeExpression - 1;
    const struct {
        std::string expression;
        bool read;
        double value;
    } cases[] = {
        {repeated("(", deep) + "$WIDTH" + repeated(")", deep), false, 0},
        {repeated("abs(", deep) + "1" + repeated(")", deep), false, 0},
        {repeated("-", deep) + "1", false, 0},
        {repeated("max(1, ", deep) + "2" + repeated(")", deep), false, 0},
        {repeated("(", fits) + "$WIDTH/2" + repeated(")", fits), true, 320},
        {repeated("-", fits + 1) + "2", true, 2},
    };
    for (const auto& c : cases) {
        double value = 0;
        std::string reason;
        EXPECT_EQ(evaluate(c.expression, value, reason), c.read) << c.expression.substr(0, 20);
        EXPECT_EQ(kelvraSizeExpressionIsTooDeep(c.expression), !c.read);
        if (c.read) {
            EXPECT_EQ(value, c.value);
        } else {
            EXPECT_EQ(reason, "nested more than 64 deep");
        }
    }
}

// An ISF pass whose size nests too deep is refused when the file is read, in one line.
TEST(KelvraSizeExpressionTest, AnIsfSizeNestedTooDeepIsRefusedWhenRead) {
    const std::string deep = repeated("(", 50000) + "1" + repeated(")", 50000);
    const std::string text = "/*{\"PASSES\": [{\"TARGET\": \"a\"}, {\"HEIGHT\": \"" + deep +
                             "\"}]}*/\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    KelvraProgramSource source;
    std::string error;
    EXPECT_FALSE(kelvraReadProgram("/tmp/deep.fs", text, source, error));
    EXPECT_EQ(error, "deep.fs: PASSES[1].HEIGHT must be nested at most 64 deep");
}
