#include <gtest/gtest.h>
#include <sys/wait.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "XSession.h"

namespace {

// The demo started where it cannot open its window: it must say why in one line and end
// with status 1 before doing anything else.
struct StartUpCase {
    const char* label;
    bool withXServer;
    std::vector<std::string> environment;
    // The whole of standard error, one line, as a regular expression.
    std::string line;
};

void PrintTo(const StartUpCase& c, std::ostream* out) {
    *out << c.label;
}

class DemoStartUpFailure : public testing::TestWithParam<StartUpCase> {};

TEST_P(DemoStartUpFailure, IsOneLineAndStatus1) {
    const StartUpCase& c = GetParam();
    std::unique_ptr<PrivateXServer> server;
    std::vector<std::string> environment = c.environment;
    if (c.withXServer) {
        if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps)";
        server = std::make_unique<PrivateXServer>();
        ASSERT_TRUE(server->ready()) << "Xvfb did not start";
        environment.push_back("DISPLAY=" + server->name());
    }
    ChildProgram demo(WATER_DEMO_PATH, environment);
    // Only a hang ends the wait; a failing start-up takes a fraction of a second.
    ASSERT_TRUE(demo.waitForEnd(60)) << "the demo did not end";
    ASSERT_TRUE(WIFEXITED(demo.waitStatus())) << "ended by signal " << WTERMSIG(demo.waitStatus());
    EXPECT_EQ(WEXITSTATUS(demo.waitStatus()), 1);
    const std::string errors = demo.standardError();
    EXPECT_TRUE(std::regex_match(errors, std::regex(c.line + "\n"))) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DemoStartUpFailure,
    testing::Values(
        StartUpCase{"NoDisplay",
                    false,
                    {"DISPLAY"},
                    "\\[ fatal \\] no X display \\(DISPLAY is not set\\): a window needs one; "
                    "without a display, use a headless window \\(as waterRender does\\)"},
        StartUpCase{"DisplayThatCannotBeOpened",
                    false,
                    {"DISPLAY=:2147483"},
                    "\\[ fatal \\] the X display :2147483 cannot be opened"},
        // Mesa then offers OpenGL 1.5, which has no GLSL.
        StartUpCase{"GLWithoutGlsl",
                    true,
                    {"MESA_GL_VERSION_OVERRIDE=1.5"},
                    "\\[ fatal \\] GLUT window: the GL \\(1\\.5 Mesa [0-9.]+\\) lacks what the "
                    "kit needs: GLSL fragment programs"}),
    [](const testing::TestParamInfo<StartUpCase>& info) { return std::string(info.param.label); });

}  // namespace
