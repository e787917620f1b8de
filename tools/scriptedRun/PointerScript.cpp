#include "PointerScript.h"

#include <algorithm>
#include <climits>
#include <cmath>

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

std::string parseKeyframe(const std::string& text, PointerKeyframe& keyframe) {
    const size_t at = text.find('@');
    const size_t comma = text.find(',');
    const std::string notAKeyframe = "--pointer: \"" + text + "\" is not x,y@frame";
    if (at == std::string::npos || comma == std::string::npos || comma > at) return notAKeyframe;
    const std::string numbers[] = {text.substr(0, comma), text.substr(comma + 1, at - comma - 1),
                                   text.substr(at + 1)};
    int* fields[] = {&keyframe.x, &keyframe.y, &keyframe.frame};
    for (int i = 0; i < 3; ++i) {
        // Parsed without a lower bound first, so that a negative frame is told as such.
        const std::string why = parseWholeNumber(numbers[i], INT_MIN, *fields[i]);
        if (why.find("too large") != std::string::npos) {
            return "--pointer: " + numbers[i] + " in \"" + text + "\" " + why;
        }
        if (!why.empty()) return notAKeyframe;
    }
    if (keyframe.frame < 0) return "--pointer: frame " + numbers[2] + " is negative";
    return "";
}

}  // namespace

std::string PointerScript::parse(const std::string& text) {
    keyframes_.clear();
    for (const std::string& part : split(text, ';')) {
        if (part.empty()) continue;
        PointerKeyframe keyframe;
        if (std::string error = parseKeyframe(part, keyframe); !error.empty()) return error;
        if (!keyframes_.empty() && keyframe.frame <= keyframes_.back().frame) {
            return "--pointer: keyframe frames must increase (" + part + ")";
        }
        keyframes_.push_back(keyframe);
    }
    if (keyframes_.empty()) return "--pointer: no keyframe in \"" + text + "\"";
    return "";
}

PointerPosition PointerScript::at(int frame) const {
    if (frame == 0 || keyframes_.empty()) return {};
    const auto to =
        std::lower_bound(keyframes_.begin(), keyframes_.end(), frame,
                         [](const PointerKeyframe& keyframe, int f) { return keyframe.frame < f; });
    if (to == keyframes_.begin()) return {to->x, to->y};
    if (to == keyframes_.end()) return {keyframes_.back().x, keyframes_.back().y};
    const PointerKeyframe& from = *(to - 1);
    // In double: the distance between two int coordinates may not fit an int, while
    // every point between them does.
    const double t = static_cast<double>(frame - from.frame) / (to->frame - from.frame);
    const auto between = [t](int a, int b) {
        return static_cast<int>(std::lround(a + (static_cast<double>(b) - a) * t));
    };
    return {between(from.x, to->x), between(from.y, to->y)};
}
