#include "FrameRecorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/ofAppHeadlessWindow.h"
#include "graphics/ofPictureFit.h"
#include "graphics/ofResample.h"
#include "ofInputEvents.h"

namespace {

// Any name but one that asks for JPEG gets a PNG, as before JPEG could be written.
ofImageFormat formatFor(const std::string& path) {
    ofImageFormat format = ofImageFormat::Png;
    return ofImageFormatFromName(path, format) ? format : ofImageFormat::Png;
}

std::string folderProblem(const std::string& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return "it is not a folder";
    if (access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return "";
}

}  // namespace

FrameRecorder::FrameRecorder(std::string toolName, const RecordingOptions& recording)
    : tool(std::move(toolName)),
      options(recording),
      progress(tool, recording.frames, isatty(STDERR_FILENO) == 1) {}

bool FrameRecorder::prepare() {
    std::string reason;
    if (!options.framesDir.empty()) {
        if (const std::string problem = folderProblem(options.framesDir); !problem.empty()) {
            reason = "cannot write into " + options.framesDir + ": " + problem;
        }
    }
    if (reason.empty() && !options.out.empty()) {
        outFormat = formatFor(options.out);
        out.open(options.out, reason);
    }
    if (reason.empty() && !options.gif.empty()) gif.create(options.gif, reason);
    if (reason.empty() && !options.video.empty()) video.create(options.video, options.crf, reason);
    if (reason.empty()) return true;
    std::fprintf(stderr, "%s: %s\n", tool.c_str(), reason.c_str());
    return false;
}

void FrameRecorder::setVideoRepeats(std::vector<int> repeats) {
    videoRepeats = std::move(repeats);
}

void FrameRecorder::setFrameHook(std::function<std::string(int frame)> hook) {
    frameHook = std::move(hook);
}

void FrameRecorder::attach(ofAppHeadlessWindow& window, double secondsPerFrame, int key) {
    frameSeconds = secondsPerFrame;
    runningWindow = &window;
    window.setFixedTimeStep(frameSeconds);
    window.setFrameCount(options.frames);
    scheduleKeys(window, key);
    if (!options.pointer.empty()) {
        feeding = window.addBeforeUpdate([this](int frame) { feedPointer(frame); });
    }
    recording = window.addAfterDisplay([this, &window](int frame) {
        if (status != 0) return;
        if (const std::string reason = frameHook ? frameHook(frame) : ""; !reason.empty()) {
            return fail(reason, 1);
        }
        recordFrame(window, frame);
    });
}

// Pressed where a held stretch begins and released on the frame after it ends, so that
// overlapping --key ranges simply merge.
void FrameRecorder::scheduleKeys(ofAppHeadlessWindow& window, int key) const {
    for (const KeyHold& stretch : options.keys.stretches()) {
        if (stretch.first >= options.frames) break;
        window.addKeyPress(stretch.first, key);
        if (stretch.last < options.frames - 1) window.addKeyRelease(stretch.last + 1, key);
    }
}

// Frame 0's move would be ignored: the kit counts no pointer before the first frame.
void FrameRecorder::feedPointer(int frame) const {
    if (frame == 0) return;
    const PointerPosition at = options.pointer.at(frame);
    ofNotifyMouseMoved(at.x, at.y);
}

void FrameRecorder::fail(const std::string& reason, int failureStatus) {
    std::fprintf(stderr, "\n%s: %s\n", tool.c_str(), reason.c_str());
    if (status == 0) status = failureStatus;
    if (runningWindow) runningWindow->setFrameCount(0);
}

std::string FrameRecorder::framePath(int frame) const {
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%05d.png", frame);
    return options.framesDir + name;
}

// A scale that leaves no picture is a bad option (status 2); anything else a failed write.
void FrameRecorder::refuseScale(const char* option, int scale, const ofAppHeadlessWindow& window,
                                const std::string& reason) {
    if (reason.find("no pixels") == std::string::npos) return fail(reason, 1);
    fail(std::string(option) + " " + std::to_string(scale) + " is larger than the window (" +
             std::to_string(window.getWidth()) + "x" + std::to_string(window.getHeight()) +
             "): " + reason,
         2);
}

bool FrameRecorder::startGif(ofAppHeadlessWindow& window) {
    std::string reason;
    if (gif.start(window.getWidth(), window.getHeight(), options.gifScale,
                  frameSeconds * options.gifEvery, reason)) {
        return true;
    }
    refuseScale("--gif-scale", options.gifScale, window, reason);
    return false;
}

// One video frame per displayed frame: the video runs at the simulation's own rate.
bool FrameRecorder::startVideo(ofAppHeadlessWindow& window) {
    std::string reason;
    const int framesPerSecond = static_cast<int>(std::lround(1.0 / frameSeconds));
    if (video.start(window.getWidth(), window.getHeight(), options.videoScale, framesPerSecond,
                    reason)) {
        return true;
    }
    refuseScale("--video-scale", options.videoScale, window, reason);
    return false;
}

void FrameRecorder::recordFrame(ofAppHeadlessWindow& window, int frame) {
    const bool last = frame == options.frames - 1;
    const bool toFolder = options.every > 0 && frame % options.every == 0;
    const bool toGif = gif.isCreated() && frame % options.gifEvery == 0;
    const bool toOut = last && out.isOpen();
    const int videoCopies = videoRepeats.empty() ? 1
                            : static_cast<size_t>(frame) < videoRepeats.size()
                                ? videoRepeats[static_cast<size_t>(frame)]
                                : 0;
    const bool toVideo = video.isCreated() && videoCopies > 0;
    if ((toGif || toVideo) && animationWidth == 0) {
        animationWidth = window.getWidth();
        animationHeight = window.getHeight();
    }
    if (toGif && !gif.isStarted() && !startGif(window)) return;
    if (toVideo && !video.isStarted() && !startVideo(window)) return;
    if (toFolder || toGif || toOut || toVideo) window.readPixels(pixels);
    std::string reason;
    const int w = window.getWidth(), h = window.getHeight();
    if (toFolder && !ofWriteImageFile(framePath(frame), pixels.data(), w, h, reason)) {
        return fail(reason, 1);
    }
    if (toGif || toVideo) {
        const std::vector<unsigned char>& moving = inAnimationSize(w, h);
        if (toGif && !gif.addFrame(moving, reason)) return fail(reason, 1);
        for (int copy = 0; toVideo && copy < videoCopies; ++copy) {
            if (!video.addFrame(moving, reason)) return fail(reason, 1);
        }
    }
    if (toOut && !ofEncodeImage(out.file(), outFormat, pixels.data(), w, h, reason)) {
        return fail("cannot write " + options.out + ": " + reason, 1);
    }
    ++framesRecorded;
    progress.frameDone(frame);
}

// The animations keep the size of their first frame. A frame of another size (the window
// was resized) is scaled whole into it and centred on black, as a player letterboxes.
const std::vector<unsigned char>& FrameRecorder::inAnimationSize(int w, int h) {
    if (w == animationWidth && h == animationHeight) return pixels;
    const ofPictureLayout place =
        ofLayoutPicture(ofFitMode::Contain, w, h, animationWidth, animationHeight);
    const std::vector<unsigned char> scaled = ofResampleRgba(
        pixels.data(), w, h, {place.sourceX, place.sourceY, place.sourceWidth, place.sourceHeight},
        place.width, place.height);
    letterboxed.resize(static_cast<size_t>(animationWidth) * animationHeight * 4);
    for (size_t i = 0; i < letterboxed.size(); i += 4) {
        letterboxed[i] = letterboxed[i + 1] = letterboxed[i + 2] = 0;
        letterboxed[i + 3] = 255;
    }
    const size_t rowBytes = static_cast<size_t>(place.width) * 4;
    for (int y = 0; y < place.height; ++y) {
        std::copy_n(scaled.begin() + static_cast<std::ptrdiff_t>(y * rowBytes), rowBytes,
                    letterboxed.begin() +
                        (static_cast<std::ptrdiff_t>(place.y + y) * animationWidth + place.x) * 4);
    }
    return letterboxed;
}

int FrameRecorder::finish() {
    if (runningWindow) {
        feeding.remove();
        recording.remove();
        runningWindow = nullptr;
    }
    if (status == 0 && framesRecorded != options.frames) {
        fail("only " + std::to_string(framesRecorded) + " of " + std::to_string(options.frames) +
                 " frames ran",
             1);
    }
    if (status != 0) return status;
    std::string reason;
    const bool committed = (!out.isOpen() || out.commit(reason)) &&
                           (!gif.isCreated() || gif.finish(reason)) &&
                           (!video.isCreated() || video.finish(reason));
    if (!committed) fail(reason, 1);
    return status;
}
