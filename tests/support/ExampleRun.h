#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "HeadlessGL.h"
#include "ofMain.h"

// Runs an example's app on the process's headless window as its main() would, with a
// fixed 1/60 s clock, and puts the kit back afterwards. The window script (pointer, keys)
// can be set through window() before run().
class ExampleRunTest : public testing::Test {
protected:
    ExampleRunTest() { headlessWindow(); }
    void SetUp() override;
    void TearDown() override;

    ofAppHeadlessWindow& window() { return headlessWindow(); }

    // Runs `frames` frames of the app, which the kit owns and destroys; `afterDisplay`
    // sees each displayed frame's number and the window's pixels (8-bit RGBA, top row
    // first) while the app still runs.
    void run(ofBaseApp* app, int frames,
             const std::function<void(int frame, const std::vector<unsigned char>& window)>&
                 afterDisplay);
};
