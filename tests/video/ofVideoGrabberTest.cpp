/*
 * Checks the video grabber's two outcomes, a missing device and a working camera, each after
 * opening a headless window. The second test expects the texture to match the grabber's own size,
 * not the 320x240 asked for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "HeadlessGL.h"
#include "ofMain.h"
#include "ofVideoGrabber.h"

namespace {

TEST(VideoGrabber, AMissingCameraIsOneLineAndNoTexture) {
    headlessWindow();
    ofVideoGrabber grabber;
    grabber.setDeviceID(97);
    EXPECT_FALSE(grabber.setup(320, 240));
    EXPECT_EQ(grabber.getError(), "no camera (/dev/video97 does not exist)");
    EXPECT_FALSE(grabber.isInitialized());
    EXPECT_FALSE(grabber.getTexture().isAllocated());
}

// Only where the machine has a camera: its first frame arrives and fills the texture.
TEST(VideoGrabber, TheFirstCameraGivesFramesOfItsSize) {
    const std::vector<ofVideoDevice> devices = ofVideoGrabber::listDevices();
    if (devices.empty()) GTEST_SKIP() << "this machine has no camera";
    headlessWindow();
    ofVideoGrabber grabber;
    grabber.setDeviceID(devices.front().id);
    ASSERT_TRUE(grabber.setup(320, 240)) << grabber.getError();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The flag is tested before each update, so the loop ends on the update that brought a frame;
    // a further update could clear the flag before the check below.
    while (!grabber.isFrameNew() && std::chrono::steady_clock::now() < deadline) {
        grabber.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(grabber.isFrameNew()) << "no frame within ten seconds";
    EXPECT_EQ(grabber.getTexture().getWidth(), grabber.getWidth());
    EXPECT_GT(grabber.getWidth(), 0.f);
}

}  // namespace
