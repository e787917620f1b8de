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
    if (!texture_.allocate(stream->getWidth(), stream->getHeight(), GL_RGBA)) {
        error_ = "its texture cannot be made";
        return false;
    }
    stream_ = std::move(stream);
    return true;
}

void ofVideoGrabber::close() {
    stream_.reset();
    texture_.clear();
    error_.clear();
    frameNew_ = false;
}

// Only the newest ready frame is uploaded; waiting for none keeps the program's own pace.
void ofVideoGrabber::update() {
    frameNew_ = false;
    if (!stream_) return;
    ofVideoFrameQueue& frames = stream_->frames();
    while (ofVideoFrameQueue::Frame* frame = frames.front(std::chrono::milliseconds(0))) {
        texture_.loadData(frame->rgba.data(), stream_->getWidth(), stream_->getHeight());
        frames.pop();
        frameNew_ = true;
    }
    std::string reason;
    if (stream_->takeBreak(reason)) ofLog(OF_LOG_WARNING, "ofVideoGrabber: " + reason);
}

void ofVideoGrabber::draw(float x, float y) const {
    texture_.draw(x, y);
}

void ofVideoGrabber::draw(float x, float y, float w, float h) const {
    texture_.draw(x, y, w, h);
}

float ofVideoGrabber::getWidth() const {
    return stream_ ? static_cast<float>(stream_->getWidth()) : 0.f;
}

float ofVideoGrabber::getHeight() const {
    return stream_ ? static_cast<float>(stream_->getHeight()) : 0.f;
}
