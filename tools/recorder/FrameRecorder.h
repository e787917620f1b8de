#pragma once

#include <functional>
#include <string>
#include <vector>

#include "GifRecorder.h"
#include "ProgressLine.h"
#include "RecordingOptions.h"
#include "ScriptedInput.h"
#include "VideoWriter.h"
#include "ofHooks.h"
#include "ofImageEncoder.h"
#include "ofOutputFile.h"

class ofAppHeadlessWindow;

// "" when the folder exists and the run can write into it, else one line saying why not,
// for a check before the run.
std::string prepareOutputFolder(const std::string& folder);

// A headless run recorded as the shared options ask: the scripted pointer and key fed to
// the window, the window read once after each displayed frame and handed to every output
// that wants the frame, progress on standard error. Every output is written under a
// temporary name and appears under its own only when the whole run succeeded; pictures
// saved into --frames-dir appear one by one, each complete.
class FrameRecorder {
public:
    FrameRecorder(std::string tool, const RecordingOptions& options);

    // Before the run: creates the outputs' temporary files and checks the frames folder,
    // so that a path that cannot be written fails before any frame is simulated. Prints
    // the reason and gives false on failure.
    bool prepare();

    // The tool's own work after each displayed frame, before the shared outputs record
    // it (its own checks and outputs): a reason it gives ends the run there, failed.
    void setFrameHook(std::function<std::string(int frame)> hook);
    // How many frame periods of the video and the GIF each displayed frame fills (by
    // default one each; 0 leaves it out of them): video frames repeated, a GIF frame up for
    // as long. Pictures and the tool's own outputs stay one per displayed frame.
    void setPaceRepeats(std::vector<int> repeats);
    // Gives the video a stereo sound track at `sampleRate` when `present` says so at its
    // first frame: for each video frame the source writes the `count` stereo frames from
    // `first` on (counted from the run's start) into `stereo`, so the sound stays in step
    // with the pictures.
    using SoundSource = std::function<void(long long first, int count, float* stereo)>;
    void setVideoSound(int sampleRate, std::function<bool()> present, SoundSource source);

    // Sets the run on the window: the fixed clock, the frame count, the scripted pointer
    // and the scripted key (held as `key`), and the hooks that feed and record it.
    void attach(ofAppHeadlessWindow& window, double frameSeconds, int key);

    // After the run: renames the outputs into place when every frame was recorded, and
    // gives the exit status: 0, 1 when something could not be written, or the status of
    // what ended the run early.
    int finish();

    // Ends the run after the frame being displayed, failed with this status; prints the
    // reason on a line of its own.
    void fail(const std::string& reason, int status);

private:
    void recordFrame(ofAppHeadlessWindow& window, int frame);
    bool startGif(ofAppHeadlessWindow& window);
    bool startVideo(ofAppHeadlessWindow& window);
    bool addVideoFrame(const std::vector<unsigned char>& rgba, std::string& reason);
    void refuseScale(const char* option, int scale, const ofAppHeadlessWindow& window,
                     const std::string& reason);
    std::string framePath(int frame) const;
    const std::vector<unsigned char>& inAnimationSize(int w, int h);

    std::string tool_;
    const RecordingOptions& options_;
    ofImageFormat outFormat_ = ofImageFormat::Png;
    ofOutputFile out_;
    GifRecorder gif_;
    VideoWriter video_;
    ProgressLine progress_;
    std::function<std::string(int)> frameHook_;
    std::vector<int> paceRepeats_;
    int soundRate_ = 0;
    std::function<bool()> soundPresent_;
    SoundSource sound_;
    std::vector<float> soundBlock_;
    long long videoFrames_ = 0;
    double frameSeconds_ = 0;
    ofAppHeadlessWindow* runningWindow_ = nullptr;
    ScriptedInput input_;
    ofHookHandle feeding_, recording_;
    std::vector<unsigned char> pixels_;
    // The GIF's and the video's frame size: the window's at their first frame.
    int animationWidth_ = 0, animationHeight_ = 0;
    std::vector<unsigned char> letterboxed_;
    int framesRecorded_ = 0;
    int status_ = 0;
};
