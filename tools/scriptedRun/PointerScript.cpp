#include "PointerScript.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "WholeNumber.h"

namespace {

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

constexpr const char* kPressSuffix = "+down";
constexpr const char* kReleaseSuffix = "+up";

bool endsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// Takes a button suffix off the keyframe's text.
PointerButton takeButton(std::string& text) {
    for (const auto& [suffix, button] : {std::pair{kPressSuffix, PointerButton::pressed},
                                         std::pair{kReleaseSuffix, PointerButton::released}}) {
        if (endsWith(text, suffix)) {
            text.resize(text.size() - std::string(suffix).size());
            return button;
        }
    }
    return PointerButton::kept;
}

std::string parseKeyframe(const std::string& written, PointerKeyframe& keyframe) {
    std::string text = written;
    keyframe.button = takeButton(text);
    const size_t at = text.find('@');
    const size_t comma = text.find(',');
    const std::string notAKeyframe = "--pointer: \"" + written + "\" is not x,y@frame";
    if (at == std::string::npos || comma == std::string::npos || comma > at) return notAKeyframe;
    const std::string numbers[] = {text.substr(0, comma), text.substr(comma + 1, at - comma - 1),
                                   text.substr(at + 1)};
    int* fields[] = {&keyframe.x, &keyframe.y, &keyframe.frame};
    for (int i = 0; i < 3; ++i) {
        // Parsed without a lower bound first, so that a negative frame is told as such.
        const std::string why = parseWholeNumber(numbers[i], INT_MIN, *fields[i]);
        if (why.find("too large") != std::string::npos) {
            return "--pointer: " + numbers[i] + " in \"" + written + "\" " + why;
        }
        if (!why.empty()) return notAKeyframe;
    }
    if (keyframe.frame < 0) return "--pointer: frame " + numbers[2] + " is negative";
    return "";
}

// "" when the keyframe's button follows from the one before, else why not.
std::string buttonProblem(const PointerKeyframe& keyframe, bool held, const std::string& part) {
    if (keyframe.button == PointerButton::pressed && held) {
        return "--pointer: " + part + " presses the button while it is held";
    }
    if (keyframe.button == PointerButton::released && !held) {
        return "--pointer: " + part + " releases the button while it is up";
    }
    return "";
}

}  // namespace

std::string PointerScript::parse(const std::string& text) {
    keyframes_.clear();
    bool held = false;
    for (const std::string& part : split(text, ';')) {
        if (part.empty()) continue;
        PointerKeyframe keyframe;
        if (std::string error = parseKeyframe(part, keyframe); !error.empty()) return error;
        if (!keyframes_.empty() && keyframe.frame <= keyframes_.back().frame) {
            return "--pointer: keyframe frames must increase (" + part + ")";
        }
        if (std::string error = buttonProblem(keyframe, held, part); !error.empty()) return error;
        if (keyframe.button != PointerButton::kept)
            held = keyframe.button == PointerButton::pressed;
        keyframes_.push_back(keyframe);
    }
    if (keyframes_.empty()) return "--pointer: no keyframe in \"" + text + "\"";
    return "";
}

PointerPosition PointerScript::at(int frame) const {
    if (frame == 0 || keyframes_.empty()) return {};
    // The first keyframe at or after the frame.
    const auto to =
        std::lower_bound(keyframes_.begin(), keyframes_.end(), frame,
                         [](const PointerKeyframe& keyframe, int f) { return keyframe.frame < f; });
    const bool down = heldAt(to, frame);
    if (to == keyframes_.begin()) return {to->x, to->y, down};
    if (to == keyframes_.end()) return {keyframes_.back().x, keyframes_.back().y, down};
    const PointerKeyframe& from = *(to - 1);
    // In double: the distance between two int coordinates may not fit an int, while
    // every point between them does.
    const double t = static_cast<double>(frame - from.frame) / (to->frame - from.frame);
    const auto between = [t](int a, int b) {
        return static_cast<int>(std::lround(a + (static_cast<double>(b) - a) * t));
    };
    return {between(from.x, to->x), between(from.y, to->y), down};
}

// The last keyframe at or before the frame that sets the button says whether it is held.
bool PointerScript::heldAt(std::vector<PointerKeyframe>::const_iterator next, int frame) const {
    auto last = next != keyframes_.end() && next->frame == frame ? next + 1 : next;
    while (last != keyframes_.begin()) {
        --last;
        if (last->button != PointerButton::kept) return last->button == PointerButton::pressed;
    }
    return false;
}
