#include "RecordingOptions.h"

#include <algorithm>

#include "HelpText.h"
#include "VideoWriter.h"
#include "ofDataPath.h"
#include "ofOutputFile.h"

namespace {

std::string sharedOutput(const std::vector<std::pair<std::string, std::string>>& outputs) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        for (size_t j = i + 1; j < outputs.size(); ++j) {
            if (ofIsSameFile(outputs[i].second, outputs[j].second)) {
                return outputs[i].first + " and " + outputs[j].first + " both write " +
                       outputs[j].second;
            }
        }
    }
    return "";
}

std::string outputOverInput(const std::vector<std::pair<std::string, std::string>>& outputs,
                            const std::vector<std::pair<std::string, std::string>>& inputs) {
    for (const auto& [option, output] : outputs) {
        for (const auto& [what, input] : inputs) {
            if (ofIsSameFile(output, input)) {
                return option + " " + output + " is " + what + "; writing it would destroy it";
            }
        }
    }
    return "";
}

// Extensions of formats other than the ones written, which a name must not claim.
constexpr const char* kOtherFormats[] = {
    ".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp", ".tif", ".tiff", ".avif", ".heic", ".jxl",
    ".tga", ".ppm", ".pgm",  ".pfm", ".exr",  ".svg", ".mp4", ".mkv",  ".webm", ".mov",  ".avi"};

// "" when the name's extension is one the option writes, or none of a known format.
std::string extensionProblem(const std::string& option, const std::string& path,
                             const std::vector<std::string>& written, const std::string& what) {
    const std::string extension = ofGetFileExtensionLowerCase(path);
    if (std::find(written.begin(), written.end(), extension) != written.end()) return "";
    for (const char* other : kOtherFormats) {
        if (extension == other) {
            return option + " " + path + ": a " + extension + " name, but " + option + " writes " +
                   what;
        }
    }
    return "";
}

}  // namespace

void addRecordingOptions(CommandLine& commandLine, RecordingOptions& options) {
    commandLine.addValue("--frames", storeWholeNumber("--frames", options.frames));
    commandLine.addValue("--every", storeWholeNumber("--every", options.every));
    commandLine.addValue("--gif-scale", storeWholeNumber("--gif-scale", options.gifScale));
    commandLine.addValue("--gif-every", storeWholeNumber("--gif-every", options.gifEvery));
    commandLine.addValue(
        "--pointer", [&options](const std::string& value) { return options.pointer.parse(value); });
    commandLine.addValue("--key",
                         [&options](const std::string& value) { return options.keys.add(value); });
    commandLine.addValue("--out", storeText("--out", options.out));
    commandLine.addValue("--frames-dir", storeText("--frames-dir", options.framesDir));
    commandLine.addValue("--gif", storeText("--gif", options.gif));
    commandLine.addValue("--video", storeText("--video", options.video));
    commandLine.addValue("--crf", storeWholeNumber("--crf", options.crf, 0));
    commandLine.addValue("--video-scale", storeWholeNumber("--video-scale", options.videoScale));
}

std::string recordingOptionsUsage(const std::string& afterFrames, const std::string& afterEvery) {
    return HelpText(kRecordingHelpColumn)
        .option("--frames N", {"frames to display (default 120)"})
        .text(afterFrames)
        .option("--pointer \"x,y@f;...\"", {"pointer keyframes in window pixels, interpolated and",
                                            "held after the last (frame 0 always sees 0,0)"})
        .option("--key \"f0-f1\"", {"a key held during frames f0 to f1 (repeatable)"})
        .option("--out FILE.png", {"the window after the last frame",
                                   "(a name ending in .jpg or .jpeg is written as JPEG)"})
        .together("--every K --frames-dir DIR", {"every K-th frame as DIR/frame-NNNNN.png"})
        .text(afterEvery)
        .option("--gif FILE.gif", {"an animated GIF of the run"})
        .option("--gif-every K", {"only every K-th frame into the GIF (default 1)"})
        .option("--gif-scale S", {"the GIF S times smaller than the window (default 1)"})
        .option("--video FILE.mp4",
                {"a video of the run, 60 frames a second: H.264 in .mp4", "and .mkv, VP9 in .webm"})
        .option("--crf N", {"the video's quality, lower is better (H.264 0-51,",
                            "default 23; VP9 0-63, default 31)"})
        .option("--video-scale S", {"the video S times smaller than the window (default 1)"})
        .usage();
}

std::string checkRecordingOptions(
    const RecordingOptions& options,
    const std::vector<std::pair<std::string, std::string>>& otherOutputs,
    const std::vector<std::pair<std::string, std::string>>& inputs) {
    if ((options.every > 0) != !options.framesDir.empty()) {
        return "--every and --frames-dir go together";
    }
    if (options.video.empty() && (options.crf >= 0 || options.videoScale != 1)) {
        return "--crf and --video-scale go with --video";
    }
    if (!options.video.empty()) {
        if (std::string problem = VideoWriter::optionProblem(options.video, options.crf);
            !problem.empty()) {
            return problem;
        }
    }
    std::vector<std::pair<std::string, std::string>> outputs;
    if (!options.out.empty()) outputs.emplace_back("--out", options.out);
    if (!options.gif.empty()) outputs.emplace_back("--gif", options.gif);
    if (!options.video.empty()) outputs.emplace_back("--video", options.video);
    if (!options.framesDir.empty()) {
        for (const auto& [what, input] : inputs) {
            if (ofIsSameFile(options.framesDir, input)) {
                return "--frames-dir " + options.framesDir + " is " + what;
            }
        }
    }
    outputs.insert(outputs.end(), otherOutputs.begin(), otherOutputs.end());
    if (std::string problem = outputOverInput(outputs, inputs); !problem.empty()) return problem;
    if (std::string problem = sharedOutput(outputs); !problem.empty()) return problem;
    if (!options.out.empty()) {
        if (std::string problem = extensionProblem("--out", options.out, {".png", ".jpg", ".jpeg"},
                                                   "PNG (.png) or JPEG (.jpg, .jpeg)");
            !problem.empty()) {
            return problem;
        }
    }
    if (!options.gif.empty()) {
        if (std::string problem = extensionProblem("--gif", options.gif, {".gif"}, "a GIF (.gif)");
            !problem.empty()) {
            return problem;
        }
    }
    return "";
}
