#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProgram.h"
#include "ofAppHeadlessWindow.h"
#include "ofMain.h"

namespace {

// Run in a child whose environment takes away part of the GL: a headless window that
// gets its context, or never returns.
int openHeadlessWindow() {
    ofAppHeadlessWindow window;
    ofSetupOpenGL(&window, 64, 48, 0);
    return 0;
}
const ChildRole headlessStartRole("headless-start", openHeadlessWindow);

struct StartUpCase {
    const char* label;
    std::string environment;
    // The one line standard error holds.
    std::string line;
};

void PrintTo(const StartUpCase& c, std::ostream* out) {
    *out << c.label;
}

class HeadlessStartUpFailure : public testing::TestWithParam<StartUpCase> {};

TEST_P(HeadlessStartUpFailure, IsOneLineAndStatus1) {
    const ChildResult child = runChildRole("headless-start", {GetParam().environment});
    ASSERT_TRUE(child.exitedNormally) << "ended by a signal; standard error:\n" << child.errors;
    EXPECT_EQ(child.exitStatus, 1);
    EXPECT_EQ(child.errors, GetParam().line + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessStartUpFailure,
    testing::Values(
        // libglvnd finds no vendor library, so EGL offers no platform at all.
        StartUpCase{"NoEglVendor", "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json",
                    "[ fatal ] headless GL: no EGL vendor offers a display-less (surfaceless) "
                    "platform; Mesa's EGL (libegl-mesa0) provides one"},
        // Mesa then offers nothing above OpenGL 3.0.
        StartUpCase{"TooOldGL", "MESA_GL_VERSION_OVERRIDE=3.0COMPAT",
                    "[ fatal ] headless GL: the driver offers no OpenGL 4.5 "
                    "compatibility-profile context (EGL error 0x3009)"}),
    [](const testing::TestParamInfo<StartUpCase>& info) { return std::string(info.param.label); });

TEST(HeadlessStartUp, WithTheWholeGLTheWindowOpens) {
    const ChildResult child = runChildRole("headless-start");
    ASSERT_TRUE(child.exitedNormally);
    EXPECT_EQ(child.exitStatus, 0);
    EXPECT_EQ(child.errors, "");
}

}  // namespace
