#include "DemoCommandLine.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace {

// Larger than any texture the GL makes: the water could not follow such a window.
constexpr int kLargestSide = 16384;

bool parseSide(const std::string& text, int& side) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, side);
    return !text.empty() && error == std::errc() && stop == end && side >= 1 &&
           side <= kLargestSide;
}

// Gives the option's value and moves past it, or sets the error.
bool takeValue(const std::vector<std::string>& arguments, size_t& i, DemoCommandLine& result,
               std::string& value) {
    if (i + 1 == arguments.size()) {
        result.error = arguments[i] + " needs a value";
        return false;
    }
    value = arguments[++i];
    return true;
}

void parseOption(const std::vector<std::string>& arguments, size_t& i, DemoCommandLine& result) {
    const std::string& name = arguments[i];
    DemoSettings& settings = result.settings;
    std::string value;
    if (name == "--help" || name == "-h") {
        result.help = true;
    } else if (name == "--fullscreen") {
        settings.fullscreen = true;
    } else if (name == "--size") {
        if (takeValue(arguments, i, result, value))
            result.error = parseWindowSize(name, value, settings.width, settings.height);
    } else if (name == "--fit") {
        if (takeValue(arguments, i, result, value))
            result.error = parseFit(name, value, settings.fit);
    } else if (name == "--record-session") {
        if (takeValue(arguments, i, result, value)) result.sessionFile = value;
    } else {
        result.error = "unknown option \"" + name + "\"";
    }
}

}  // namespace

std::string parseWindowSize(const std::string& option, const std::string& text, int& width,
                            int& height) {
    const size_t x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !parseSide(text.substr(0, x), w) ||
        !parseSide(text.substr(x + 1), h)) {
        return option + ": \"" + text + "\" is not WxH with sides from 1 to " +
               std::to_string(kLargestSide);
    }
    width = w;
    height = h;
    return "";
}

std::string parseFit(const std::string& option, const std::string& text, ofFitMode& fit) {
    if (ofParseFitMode(text, fit)) return "";
    return option + ": \"" + text + "\" is not none, contain or cover";
}

std::string pictureFromCommandLine(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

DemoCommandLine parseDemoCommandLine(const std::vector<std::string>& arguments) {
    DemoCommandLine result;
    bool pictureGiven = false;
    for (size_t i = 0; i < arguments.size() && result.error.empty() && !result.help; ++i) {
        if (arguments[i].rfind("-", 0) == 0) {
            parseOption(arguments, i, result);
        } else if (pictureGiven) {
            result.error = "one picture only (\"" + arguments[i] + "\" is a second one)";
        } else {
            result.settings.picture = pictureFromCommandLine(arguments[i]);
            pictureGiven = true;
        }
    }
    if (result.error.empty() && result.settings.fullscreen &&
        std::find(arguments.begin(), arguments.end(), "--size") != arguments.end()) {
        result.error = "--size and --fullscreen exclude each other";
    }
    return result;
}

const char* demoUsage() {
    return "usage: waterDemo [PICTURE] [options]\n"
           "Shows the picture (default: fondo.jpg in the data folder) under water; ripples\n"
           "follow the pointer, a held key shows the bounce map, Escape quits.\n"
           "  --size WxH              the window's size (default 640x480)\n"
           "  --fullscreen            the whole screen instead\n"
           "  --fit none|contain|cover  none (default): the picture at its own size,\n"
           "                          top-left; contain: scaled whole into the window;\n"
           "                          cover: scaled to fill it. Fitted, the water has the\n"
           "                          window's size and restarts flat when it is resized\n"
           "  --record-session FILE   write the session (each frame's pointer, keys and\n"
           "                          window size) for waterRender --replay\n"
           "  --help                  this text\n";
}
