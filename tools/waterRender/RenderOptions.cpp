#include "RenderOptions.h"

#include <algorithm>

#include "DemoCommandLine.h"
#include "HelpText.h"
#include "ofDataPath.h"

namespace {

// What a session brings along itself, so it is not also taken from the command line.
constexpr const char* kFromTheSession[] = {"--frames", "--pointer", "--key",       "--picture",
                                           "--size",   "--fit",     "--resolution"};

std::string checkReplay(const std::vector<std::string>& arguments) {
    for (const char* name : kFromTheSession) {
        if (std::find(arguments.begin(), arguments.end(), name) != arguments.end()) {
            return std::string("--replay takes ") + name + " from the session; leave it out";
        }
    }
    return "";
}

// What the run reads. The picture is the session's when one is replayed; without one,
// the one given or the data folder's.
std::vector<std::pair<std::string, std::string>> renderInputs(const RenderOptions& options) {
    std::vector<std::pair<std::string, std::string>> inputs;
    if (!options.replay.empty()) inputs.emplace_back("the session being replayed", options.replay);
    const std::string& picture = options.demo.picture;
    if (!picture.empty() && picture.front() == '/') {
        inputs.emplace_back("the picture", picture);
    } else {
        const std::string data =
            options.dataDir.empty() ? ofGetDataPathRoot() : options.dataDir + "/";
        inputs.emplace_back("the picture", data + picture);
    }
    return inputs;
}

std::string checkRenderOptions(const RenderOptions& options,
                               const std::vector<std::string>& arguments) {
    if ((options.bounceEvery > 0) != !options.bounceDir.empty()) {
        return "--bounce-every and --bounce-dir go together";
    }
    if (options.livePace && options.replay.empty()) return "--live-pace needs --replay";
    if (options.livePace && options.video.empty() && options.gif.empty())
        return "--live-pace paces a --video or a --gif";
    if (options.livePace && options.gifEvery != 1)
        return "--live-pace and --gif-every exclude each other: the pace says which frames show";
    if (!options.replay.empty()) return checkReplay(arguments);
    return "";
}

}  // namespace

void addRenderOptions(CommandLine& commandLine, RenderOptions& options) {
    addRecordingOptions(commandLine, options);
    commandLine.addValue("--data", storeText("--data", options.dataDir));
    commandLine.addValue("--picture", [&options](const std::string& value) {
        if (value.empty()) return std::string("--picture needs a file");
        options.demo.picture = pictureFromCommandLine(value);
        return std::string();
    });
    commandLine.addValue("--size", [&options](const std::string& value) {
        return parseWindowSize("--size", value, options.demo.width, options.demo.height);
    });
    commandLine.addValue("--fit", [&options](const std::string& value) {
        return parseFit("--fit", value, options.demo.fit);
    });
    commandLine.addValue("--resolution", [&options](const std::string& value) {
        return parseResolution("--resolution", value, options.demo.resolution);
    });
    commandLine.addValue("--replay", storeText("--replay", options.replay));
    commandLine.addValue("--bounce", storeText("--bounce", options.bouncePfm));
    commandLine.addValue("--bounce-every", storeWholeNumber("--bounce-every", options.bounceEvery));
    commandLine.addValue("--bounce-dir", storeText("--bounce-dir", options.bounceDir));
    commandLine.addValue("--fps", storeWholeNumber("--fps", options.framesPerSecond));
    commandLine.addFlag("--live-pace", [&options] { options.livePace = true; });
    commandLine.addFlag("--allow-missing-picture",
                        [&options] { options.allowMissingPicture = true; });
}

RenderOptionsResult parseRenderOptions(const std::vector<std::string>& arguments) {
    RenderOptionsResult result;
    CommandLine commandLine;
    addRenderOptions(commandLine, result.options);
    result.error = commandLine.parse(arguments);
    result.options.help = commandLine.helpAsked();
    if (result.error.empty() && !result.options.help) {
        std::vector<std::pair<std::string, std::string>> outputs;
        if (!result.options.bouncePfm.empty())
            outputs.emplace_back("--bounce", result.options.bouncePfm);
        result.error = checkRecordingOptions(result.options, outputs, renderInputs(result.options));
        if (result.error.empty()) result.error = checkRenderOptions(result.options, arguments);
    }
    return result;
}

std::string renderUsage() {
    const std::string afterFrames = HelpText(kRecordingHelpColumn)
                                        .option("--data DIR", {"data folder holding fondo.jpg"})
                                        .usage();
    const std::string afterEvery =
        HelpText(kRecordingHelpColumn)
            .option("--bounce FILE.pfm", {"the bounce map after the last frame (float RGB)"})
            .usage();
    return HelpText(kRecordingHelpColumn)
        .line("usage: waterRender [options]")
        .line(
            "Runs the water demo on a headless window, 1/60 s per frame, and writes what it "
            "shows.")
        .text(recordingOptionsUsage(afterFrames, afterEvery))
        .option("--picture FILE", {"this picture instead of the data folder's fondo.jpg"})
        .option("--size WxH", {"the window's size (default 640x480)"})
        .option("--fit none|contain|cover", {"the picture fitted to the window, as waterDemo does"})
        .option("--replay FILE", {"play a session recorded by waterDemo --record-session",
                                  "(its picture, sizes, pointer and keys, frame by frame)"})
        .together("--bounce-every K --bounce-dir DIR",
                  {"every K-th frame's bounce map as", "DIR/bounce-NNNNN.pfm"})
        .option("--resolution R", {"the ripples' field at a scale R in (0, 1] of the picture,",
                                   "or R pixels wide (default: the picture's size)"})
        .option("--fps N", {"N frames a second instead of 60: the clock's step and the",
                            "video's and GIF's rate"})
        .option("--live-pace", {"with --replay and --video: the video shows what the live",
                                "run showed every 1/N s of its clock (--fps N, default 60),",
                                "so it lasts as long as the live run did",
                                "(with --gif too, each GIF frame held as long as the live",
                                "window showed it). Without it every update the live",
                                "demo ran is one frame at 1/N s: an uncapped demo",
                                "(hundreds of updates a second) replays many times",
                                "slower than it ran"})
        .option("--allow-missing-picture",
                {"record even when the picture cannot be loaded or the",
                 "GL has no room for the water (the window stays black)"})
        .option("--help", {"this text"})
        .usage();
}
