// effectPlayer in a browser page. The page copies the program file of its origin into the
// module's files under its path, and each picture too (its bytes, and its decoded pixels
// under the absolute path the player loads it by), then passes the player's arguments:
// PROGRAM [PICTURE ...] [--size WxH]. The program runs as the player runs it, pictures in
// its inputs in order, the pointer as `mouse` and each format's own pointer uniform. A
// repeatable run also takes --frames, --pointer and --key, and runs as effectPlayer's
// recording does: on a fixed 1/60 s clock and its fixed date, the pointer and the space
// bar fed as the recording feeds them.
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "PlayerApp.h"
#include "PlayerOptions.h"
#include "ProgramFile.h"
#include "SizeArgument.h"
#include "WebPage.h"
#include "WebRun.h"
#include "app/ofAppCanvasWindow.h"
#include "graphics/ofPagePictures.h"
#include "ofMain.h"
#include "utils/ofInputFile.h"

namespace {

constexpr int kDefaultWidth = 640, kDefaultHeight = 480;

// The module's working folder is "/".
std::string absolutePath(const std::string& path) {
    return !path.empty() && path[0] == '/' ? path : "/" + path;
}

std::string parseEffectArguments(const std::vector<std::string>& arguments,
                                 PlayerOptions& options) {
    CommandLine commandLine;
    commandLine.setPositional([&options](const std::string& value) {
        if (options.programPath.empty()) {
            options.programPath = value;
        } else {
            options.picturePaths.push_back(value);
        }
        return std::string();
    });
    commandLine.addValue("--size", [&options](const std::string& value) {
        if (readSize(value, options.width, options.height, kLargestWindowSide,
                     LeadingZeros::refused)) {
            return std::string();
        }
        return "--size " + value + ": not WIDTHxHEIGHT with sides from 1 to " +
               std::to_string(kLargestWindowSide);
    });
    std::string error = commandLine.parse(arguments);
    if (error.empty() && options.programPath.empty()) error = "no fragment program file given";
    return error;
}

// What the player checks before its window opens, on the page's copies: the program's
// text, each picture's file (with the player's words for one that is missing) and its
// decoded pixels, which also give an unset size. Paths become absolute against the
// module's working folder, "/", as the player makes them against its own.
std::string preparePage(PlayerOptions& options, std::string& programText) {
    std::string reason;
    if (!readProgramText(options.programPath, programText, reason)) return reason;
    options.programPath = absolutePath(options.programPath);
    for (std::string& path : options.picturePaths) {
        std::vector<unsigned char> bytes;
        ofDecodedImage decoded;
        // The page decoded the file it copied; its size is the decoder's to judge.
        if (!ofReadRegularFile(path, std::numeric_limits<size_t>::max(), bytes, reason)) {
            return reason;
        }
        path = absolutePath(path);
        if (!ofTakePagePicture(path, ofDecodeLimits(), decoded, reason)) return reason;
        if (options.width == 0) {
            options.width = decoded.width;
            options.height = decoded.height;
        }
    }
    if (options.width == 0) {
        options.width = kDefaultWidth;
        options.height = kDefaultHeight;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    ofAppCanvasWindow& window = webPageWindow(arguments);
    WebRunOptions run;
    std::vector<std::string> playerArguments;
    PlayerOptions options;
    std::string programText;
    std::string error = parseWebRunOptions(arguments, run, playerArguments);
    if (error.empty()) error = parseEffectArguments(playerArguments, options);
    if (error.empty()) error = preparePage(options, programText);
    if (!error.empty()) {
        std::fprintf(stderr, "effectPlayer: %s\n", error.c_str());
        notifyPage("failed");
        return 2;
    }
    const bool repeatable = run.frames > 0;
    if (repeatable) attachWebRun(window, run, nullptr);
    ofSetupOpenGL(&window, options.width, options.height, 0);
    notifyPage("started");
    ofRunApp(new PlayerApp(options, programText,
                           repeatable ? PlayerApp::Mode::Recording : PlayerApp::Mode::Page));
    return 0;
}
