#include "FrameRecorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ofAppHeadlessWindow.h"
#include "ofPictureFit.h"
#include "ofResample.h"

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

std::string prepareOutputFolder(const std::string& folder) {
    const std::string problem = folderProblem(folder);
    return problem.empty() ? "" : "cannot write into " + folder + ": " + problem;
}

FrameRecorder::FrameRecorder(std::string toolName, const RecordingOptions& recording)
    : tool_(std::move(toolName)),
      options_(recording),
      progress_(tool_, recording.frames, isatty(STDERR_FILENO) == 1) {}

bool FrameRecorder::prepare() {
    std::string reason;
    if (!options_.framesDir.empty()) reason = prepareOutputFolder(options_.framesDir);
    if (reason.empty() && !options_.out.empty()) {
        outFormat_ = formatFor(options_.out);
        out_.open(options_.out, reason);
    }
    if (reason.empty() && !options_.gif.empty()) gif_.create(options_.gif, reason);
    if (reason.empty() && !options_.video.empty())
        video_.create(options_.video, options_.crf, reason);
    if (reason.empty()) return true;
    std::fprintf(stderr, "%s: %s\n", tool_.c_str(), reason.c_str());
    return false;
}

void FrameRecorder::setPaceRepeats(std::vector<int> repeats) {
    paceRepeats_ = std::move(repeats);
}

void FrameRecorder::setFrameHook(std::function<std::string(int frame)> hook) {
    frameHook_ = std::move(hook);
}

void FrameRecorder::attach(ofAppHeadlessWindow& window, double secondsPerFrame, int key) {
    frameSeconds_ = secondsPerFrame;
    runningWindow_ = &window;
    if (gif_.isCreated()) {
        if (const std::string problem =
                GifRecorder::delayProblem(frameSeconds_ * options_.gifEvery);
            !problem.empty()) {
            fail(problem, 2);
        }
    }
    window.setFixedTimeStep(frameSeconds_);
    window.setFrameCount(options_.frames);
    input_ = ScriptedInput(options_.pointer, options_.keys, key);
    feeding_ = window.addBeforeUpdate([this](int frame) { input_.feed(frame); });
    recording_ = window.addAfterDisplay([this, &window](int frame) {
        if (status_ != 0) return;
        if (const std::string reason = frameHook_ ? frameHook_(frame) : ""; !reason.empty()) {
            return fail(reason, 1);
        }
        recordFrame(window, frame);
    });
}

void FrameRecorder::fail(const std::string& reason, int failureStatus) {
    std::fprintf(stderr, "\n%s: %s\n", tool_.c_str(), reason.c_str());
    if (status_ == 0) status_ = failureStatus;
    if (runningWindow_) runningWindow_->setFrameCount(0);
}

std::string FrameRecorder::framePath(int frame) const {
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%05d.png", frame);
    return options_.framesDir + name;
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
    if (gif_.start(window.getWidth(), window.getHeight(), options_.gifScale,
                   frameSeconds_ * options_.gifEvery, reason)) {
        return true;
    }
    refuseScale("--gif-scale", options_.gifScale, window, reason);
    return false;
}

// One video frame per displayed frame: the video runs at the simulation's own rate.
bool FrameRecorder::startVideo(ofAppHeadlessWindow& window) {
    std::string reason;
    const double rate = 1.0 / frameSeconds_;
    // A whole rate, such as 60 from its 1/60 s step, is that whole number exactly.
    const double wholeRate = std::round(rate);
    const double framesPerSecond = std::abs(rate - wholeRate) < 1e-9 ? wholeRate : rate;
    if (sound_ && !soundPresent_()) sound_ = nullptr;
    if (sound_) {
        video_.addSoundTrack(soundRate_);
        // The most samples a video frame can span, with one for rounding.
        soundBlock_.resize(2 * static_cast<size_t>(std::ceil(soundRate_ * frameSeconds_) + 1));
    }
    if (video_.start(window.getWidth(), window.getHeight(), options_.videoScale, framesPerSecond,
                     reason)) {
        return true;
    }
    // At its own size the window itself is what is too small.
    if (options_.videoScale == 1 && reason.find("no pixels") != std::string::npos) {
        fail("the window (" + std::to_string(window.getWidth()) + "x" +
                 std::to_string(window.getHeight()) +
                 ") is too small for a video, which takes at least 2x2 pixels",
             2);
        return false;
    }
    refuseScale("--video-scale", options_.videoScale, window, reason);
    return false;
}

void FrameRecorder::setVideoSound(int sampleRate, std::function<bool()> present,
                                  SoundSource source) {
    soundRate_ = sampleRate;
    soundPresent_ = std::move(present);
    sound_ = std::move(source);
}

// A video frame and, with a sound track, the samples of its span of time: video frame v
// shows [v, v + 1) frame times, the samples from round(v * rate * step) on.
bool FrameRecorder::addVideoFrame(const std::vector<unsigned char>& rgba, std::string& reason) {
    if (!video_.addFrame(rgba, reason)) return false;
    const long long frame = videoFrames_++;
    if (!sound_) return true;
    const double samplesPerFrame = soundRate_ * frameSeconds_;
    const long long first = std::llround(static_cast<double>(frame) * samplesPerFrame);
    const long long end = std::llround(static_cast<double>(frame + 1) * samplesPerFrame);
    const int count = static_cast<int>(end - first);
    sound_(first, count, soundBlock_.data());
    return video_.addSound(soundBlock_.data(), count, reason);
}

void FrameRecorder::recordFrame(ofAppHeadlessWindow& window, int frame) {
    const bool last = frame == options_.frames - 1;
    const bool toFolder = options_.every > 0 && frame % options_.every == 0;
    const int copies = paceRepeats_.empty() ? 1
                       : static_cast<size_t>(frame) < paceRepeats_.size()
                           ? paceRepeats_[static_cast<size_t>(frame)]
                           : 0;
    const bool toGif = gif_.isCreated() && frame % options_.gifEvery == 0 && copies > 0;
    const bool toOut = last && out_.isOpen();
    const bool toVideo = video_.isCreated() && copies > 0;
    if ((toGif || toVideo) && animationWidth_ == 0) {
        animationWidth_ = window.getWidth();
        animationHeight_ = window.getHeight();
    }
    if (toGif && !gif_.isStarted() && !startGif(window)) return;
    if (toVideo && !video_.isStarted() && !startVideo(window)) return;
    if (toFolder || toGif || toOut || toVideo) window.readPixels(pixels_);
    std::string reason;
    const int w = window.getWidth(), h = window.getHeight();
    if (toFolder && !ofWriteImageFile(framePath(frame), pixels_.data(), w, h, reason)) {
        return fail(reason, 1);
    }
    if (toGif || toVideo) {
        const std::vector<unsigned char>& moving = inAnimationSize(w, h);
        if (toGif && !gif_.addFrame(moving, reason, copies)) return fail(reason, 1);
        for (int copy = 0; toVideo && copy < copies; ++copy) {
            if (!addVideoFrame(moving, reason)) return fail(reason, 1);
        }
    }
    if (toOut && !ofEncodeImage(out_.file(), outFormat_, pixels_.data(), w, h, reason)) {
        return fail("cannot write " + options_.out + ": " + reason, 1);
    }
    ++framesRecorded_;
    progress_.frameDone(frame);
}

// The animations keep the size of their first frame. A frame of another size (the window
// was resized) is scaled whole into it and centred on black, as a player letterboxes.
const std::vector<unsigned char>& FrameRecorder::inAnimationSize(int w, int h) {
    if (w == animationWidth_ && h == animationHeight_) return pixels_;
    const ofPictureLayout place =
        ofLayoutPicture(ofFitMode::Contain, w, h, animationWidth_, animationHeight_);
    const std::vector<unsigned char> scaled = ofResampleRgba(
        pixels_.data(), w, h, {place.sourceX, place.sourceY, place.sourceWidth, place.sourceHeight},
        place.width, place.height);
    letterboxed_.resize(static_cast<size_t>(animationWidth_) * animationHeight_ * 4);
    for (size_t i = 0; i < letterboxed_.size(); i += 4) {
        letterboxed_[i] = letterboxed_[i + 1] = letterboxed_[i + 2] = 0;
        letterboxed_[i + 3] = 255;
    }
    const size_t rowBytes = static_cast<size_t>(place.width) * 4;
    for (int y = 0; y < place.height; ++y) {
        std::copy_n(scaled.begin() + static_cast<std::ptrdiff_t>(y * rowBytes), rowBytes,
                    letterboxed_.begin() +
                        (static_cast<std::ptrdiff_t>(place.y + y) * animationWidth_ + place.x) * 4);
    }
    return letterboxed_;
}

int FrameRecorder::finish() {
    if (runningWindow_) {
        feeding_.remove();
        recording_.remove();
        runningWindow_ = nullptr;
    }
    if (status_ == 0 && framesRecorded_ != options_.frames) {
        fail("only " + std::to_string(framesRecorded_) + " of " + std::to_string(options_.frames) +
                 " frames ran",
             1);
    }
    if (status_ != 0) return status_;
    std::string reason;
    const bool committed = (!out_.isOpen() || out_.commit(reason)) &&
                           (!gif_.isCreated() || gif_.finish(reason)) &&
                           (!video_.isCreated() || video_.finish(reason));
    if (!committed) fail(reason, 1);
    return status_;
}
