#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofVideoTexture.h"

// A camera the system offers (a V4L2 device).
struct ofVideoDevice {
    int id = 0;
    std::string path;  // /dev/videoN
    std::string name;  // what the driver calls it
};

// A camera's picture as a texture, read through V4L2 on a thread of its own; update()
// uploads the newest frame, and frames the program is too slow for are dropped, as a live
// picture wants.
class ofVideoGrabber : public ofVideoTexture {
public:
    ofVideoGrabber();
    ~ofVideoGrabber();
    ofVideoGrabber(const ofVideoGrabber&) = delete;
    ofVideoGrabber& operator=(const ofVideoGrabber&) = delete;

    // The cameras present, by number; empty on a machine without one.
    static std::vector<ofVideoDevice> listDevices();
    // The camera setup() opens: /dev/video<id>, 0 unless set.
    void setDeviceID(int id) { deviceId_ = id; }

    // Opens the camera asking for width x height (the camera may give another size; see
    // getWidth and getHeight) and makes the texture; needs the GL context. False, with a
    // one-line reason logged and kept in getError(), when there is no such camera or it
    // cannot be read.
    bool setup(int width, int height);
    bool isInitialized() const { return stream() != nullptr; }
    const std::string& getError() const { return error_; }
    void close();

    void update();

private:
    std::string error_;
    int deviceId_ = 0;
};
