#include <gtest/gtest.h>

#include <string>

#include "KelvraProgramSource.h"

// Mesa writes "0:LINE(COLUMN): error: ..."; WebGL's compilers "ERROR: 0:LINE: ...". Both
// are the user's messages, named by the file and line they came from.
TEST(KelvraProgramSourceTest, CompilerLinesOfMesaAndOfWebGlAreMessagesAtTheUsersLine) {
    KelvraLineMap map;
    map.files = {"a.frag"};
    map.lines = {{-1, 0}, {0, 7}};
    struct Case {
        const char* line;
        const char* described;
    };
    const Case cases[] = {
        {"0:2(5): error: `x' undeclared", "a.frag:7: error: `x' undeclared"},
        {"ERROR: 0:2: 'x' : undeclared identifier", "a.frag:7: 'x' : undeclared identifier"},
        {"WARNING: 0:1: 'y' : unused", "a.frag: 'y' : unused"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(kelvraIsCompilerMessage(c.line)) << c.line;
        EXPECT_EQ(kelvraDescribeCompilerLine(c.line, map, "a.frag"), c.described);
    }
    EXPECT_FALSE(kelvraIsCompilerMessage("ofShader: fragment shader failed to compile:"));
}
