#include "ofVideoGrabber.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../utils/ofLog.h"
#include "ofVideoInput.h"
#include "ofVideoStream.h"

namespace {

// Two frames: the one being filled and the newest whole one.
constexpr int kCameraFrames = 3;

std::string deviceName(const std::filesystem::path& sysfsEntry) {
    std::ifstream file(sysfsEntry / "name");
    std::string name;
    std::getline(file, name);
    return name;
}

}  // namespace

ofVideoGrabber::ofVideoGrabber() = default;

ofVideoGrabber::~ofVideoGrabber() = default;

std::vector<ofVideoDevice> ofVideoGrabber::listDevices() {
    std::vector<ofVideoDevice> devices;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
        const std::string file = entry.path().filename().string();
        if (!ofIsCameraName(entry.path().string())) continue;
        ofVideoDevice device;
        device.id = std::atoi(file.c_str() + 5);  // after "video"
        device.path = entry.path().string();
        device.name = deviceName(std::filesystem::path("/sys/class/video4linux") / file);
        devices.push_back(device);
    }
    std::sort(devices.begin(), devices.end(),
              [](const ofVideoDevice& a, const ofVideoDevice& b) { return a.id < b.id; });
    return devices;
}

bool ofVideoGrabber::setup(int width, int height) {
    close();
    const std::string path = "/dev/video" + std::to_string(deviceId_);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string url;
    auto stream = std::make_unique<ofVideoStream>();
    if (!ofVideoInputUrl(path, url, error_) ||
        !stream->start(url, "video4linux2", size, kCameraFrames, true, error_)) {
        ofLog(OF_LOG_ERROR, "ofVideoGrabber: " + path + ": " + error_);
        return false;
    }
    if (!open(std::move(stream))) {
        error_ = "its texture cannot be made";
        return false;
    }
    return true;
}

void ofVideoGrabber::close() {
    shut();
    error_.clear();
}

// Only the newest ready frame is uploaded; waiting for none keeps the program's own pace.
void ofVideoGrabber::update() {
    forgetNewFrame();
    if (!stream()) return;
    ofVideoFrameQueue& frames = stream()->frames();
    while (ofVideoFrameQueue::Frame* frame = frames.front(std::chrono::milliseconds(0))) {
        show(frame->rgba.data());
        frames.pop();
    }
    std::string reason;
    if (stream()->takeBreak(reason)) ofLog(OF_LOG_WARNING, "ofVideoGrabber: " + reason);
}
