#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChildProgram.h"
#include "DemoRun.h"
#include "XSession.h"

// How many pixels of the text's glyphs, where the demo writes its help text, are white on
// screen, out of how many there are.
std::pair<int, int> whiteTextPixels(const Screenshot& shot, const std::string& text);
// The bounce map is black where the water is still, which is nearly everywhere below the
// help text's row.
bool looksLikeTheBounceMap(const Screenshot& shot);

// The real demo program, started as a person starts it, in a window of an X server of the
// test's own. Set-up ends once the window shows frames at the picture's size.
class DemoInWindow : public testing::Test {
protected:
    // Start-up compiles programs and loads the picture; sanitizer builds take several
    // times longer than release ones, so the waits are generous and only end the test on
    // a hang.
    static constexpr double kStartSeconds = 60;
    static constexpr double kEndSeconds = 30;

    // `environment` is added to the demo's, as for ChildProgram; `arguments` are its
    // command line, and the window is expected at `width` x `height` once it runs.
    explicit DemoInWindow(std::vector<std::string> environment = {},
                          std::vector<std::string> arguments = {}, int width = kDemoWidth,
                          int height = kDemoHeight);
    void SetUp() override;
    void TearDown() override;

    // Waits for the demo to end and checks it returned this exit status.
    void expectEndWithStatus(int exitStatus);
    std::string windowId() const { return std::to_string(window); }

    std::unique_ptr<PrivateXServer> server;
    std::unique_ptr<ChildProgram> demo;
    XWindowId window = 0;

private:
    bool waitUntilFramesAreDisplayed();

    std::vector<std::string> environment_;
    std::vector<std::string> arguments_;
    int expectedWidth_, expectedHeight_;
};
