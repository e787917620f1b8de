#include "RenderOptions.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace {

// The whole text as a decimal integer, nothing before or after it.
bool parseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && !text.empty();
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string parseKeyframe(const std::string& text, PointerKeyframe& keyframe) {
    const size_t at = text.find('@');
    const size_t comma = text.find(',');
    if (at == std::string::npos || comma == std::string::npos || comma > at ||
        !parseInt(text.substr(0, comma), keyframe.x) ||
        !parseInt(text.substr(comma + 1, at - comma - 1), keyframe.y) ||
        !parseInt(text.substr(at + 1), keyframe.frame)) {
        return "--pointer: \"" + text + "\" is not x,y@frame";
    }
    if (keyframe.frame < 0) return "--pointer: frame " + text.substr(at + 1) + " is negative";
    return "";
}

std::string parsePointer(const std::string& text, RenderOptions& options) {
    options.pointer.clear();
    for (const std::string& part : split(text, ';')) {
        if (part.empty()) continue;
        PointerKeyframe keyframe;
        if (std::string error = parseKeyframe(part, keyframe); !error.empty()) return error;
        if (!options.pointer.empty() && keyframe.frame <= options.pointer.back().frame) {
            return "--pointer: keyframe frames must increase (" + part + ")";
        }
        options.pointer.push_back(keyframe);
    }
    if (options.pointer.empty()) return "--pointer: no keyframe in \"" + text + "\"";
    return "";
}

std::string parseKeyHold(const std::string& text, RenderOptions& options) {
    const size_t dash = text.find('-');
    KeyHold hold;
    if (dash == std::string::npos || !parseInt(text.substr(0, dash), hold.first) ||
        !parseInt(text.substr(dash + 1), hold.last) || hold.first < 0 || hold.last < hold.first) {
        return "--key: \"" + text + "\" is not first-last with 0 <= first <= last";
    }
    options.keys.push_back(hold);
    return "";
}

using ValueParser = std::function<std::string(const std::string& value, RenderOptions&)>;

ValueParser storeAtLeastOne(std::string name, int RenderOptions::*field) {
    return [name, field](const std::string& value, RenderOptions& options) {
        if (!parseInt(value, options.*field) || options.*field < 1) {
            return name + ": \"" + value + "\" is not a whole number of at least 1";
        }
        return std::string();
    };
}

ValueParser storeText(std::string RenderOptions::*field) {
    return [field](const std::string& value, RenderOptions& options) {
        options.*field = value;
        return std::string();
    };
}

const std::map<std::string, ValueParser>& valueOptions() {
    static const std::map<std::string, ValueParser> parsers = {
        {"--frames", storeAtLeastOne("--frames", &RenderOptions::frames)},
        {"--every", storeAtLeastOne("--every", &RenderOptions::every)},
        {"--gif-scale", storeAtLeastOne("--gif-scale", &RenderOptions::gifScale)},
        {"--gif-every", storeAtLeastOne("--gif-every", &RenderOptions::gifEvery)},
        {"--pointer", parsePointer},
        {"--key", parseKeyHold},
        {"--data", storeText(&RenderOptions::dataDir)},
        {"--out", storeText(&RenderOptions::outPng)},
        {"--frames-dir", storeText(&RenderOptions::framesDir)},
        {"--bounce", storeText(&RenderOptions::bouncePfm)},
        {"--gif", storeText(&RenderOptions::gif)},
    };
    return parsers;
}

std::string checkCombination(const RenderOptions& options) {
    if ((options.every > 0) != !options.framesDir.empty()) {
        return "--every and --frames-dir go together";
    }
    return "";
}

}  // namespace

RenderOptionsResult parseRenderOptions(const std::vector<std::string>& arguments) {
    RenderOptionsResult result;
    for (size_t i = 0; i < arguments.size() && result.error.empty(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            result.options.help = true;
            return result;
        }
        const auto parser = valueOptions().find(name);
        if (parser == valueOptions().end()) {
            result.error = "unknown option \"" + name + "\"";
        } else if (i + 1 == arguments.size()) {
            result.error = name + " needs a value";
        } else {
            result.error = parser->second(arguments[++i], result.options);
        }
    }
    if (result.error.empty()) result.error = checkCombination(result.options);
    return result;
}

const char* renderUsage() {
    return "usage: waterRender [options]\n"
           "Runs the water demo on a headless window, 1/60 s per frame, and writes what it "
           "shows.\n"
           "  --frames N            frames to display (default 120)\n"
           "  --data DIR            data folder holding fondo.jpg\n"
           "  --pointer \"x,y@f;...\" pointer keyframes in window pixels, interpolated and\n"
           "                        held after the last (frame 0 always sees 0,0)\n"
           "  --key \"f0-f1\"         a key held during frames f0 to f1 (repeatable)\n"
           "  --out FILE.png        the window after the last frame\n"
           "  --every K --frames-dir DIR   every K-th frame as DIR/frame-NNNNN.png\n"
           "  --bounce FILE.pfm     the bounce map after the last frame (float RGB)\n"
           "  --gif FILE.gif        an animated GIF of the run\n"
           "  --gif-every K         only every K-th frame into the GIF (default 1)\n"
           "  --gif-scale S         the GIF S times smaller than the window (default 1)\n"
           "  --help                this text\n";
}

PointerPosition pointerAt(const std::vector<PointerKeyframe>& keyframes, int frame) {
    if (frame == 0 || keyframes.empty()) return {};
    if (frame <= keyframes.front().frame) return {keyframes.front().x, keyframes.front().y};
    for (size_t i = 1; i < keyframes.size(); ++i) {
        const PointerKeyframe& from = keyframes[i - 1];
        const PointerKeyframe& to = keyframes[i];
        if (frame > to.frame) continue;
        const double t = static_cast<double>(frame - from.frame) / (to.frame - from.frame);
        return {static_cast<int>(std::lround(from.x + (to.x - from.x) * t)),
                static_cast<int>(std::lround(from.y + (to.y - from.y) * t))};
    }
    return {keyframes.back().x, keyframes.back().y};
}

bool keyHeldAt(const std::vector<KeyHold>& keys, int frame) {
    for (const KeyHold& hold : keys) {
        if (frame >= hold.first && frame <= hold.last) return true;
    }
    return false;
}
