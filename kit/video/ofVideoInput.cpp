#include "ofVideoInput.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "../utils/ofDataPath.h"
#include "ofVideoDecoder.h"

namespace {

const char* const containerExtensions[] = {".mp4", ".m4v", ".mkv", ".webm", ".mov", ".avi", ".gif"};

// Frame numbers padded wider than this are no pattern (FFmpeg's are at most 19 digits).
constexpr int kWidestFrameNumber = 18;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The name of an image sequence's picture `number`, or "" when the name is no sequence.
// As FFmpeg names sequences, the name holds one frame-number conversion, %d or %Nd
// (padded with zeros to N digits), and writes a % as %%. The name is expanded here rather
// than given to printf, so a name cannot hand printf conversions of its own (%s, %n).
std::string sequencePictureName(const std::string& pattern, int number) {
    std::string name;
    bool numbered = false;
    for (size_t at = 0; at < pattern.size(); ++at) {
        if (pattern[at] != '%') {
            name += pattern[at];
            continue;
        }
        int width = 0;
        while (at + 1 < pattern.size() && isDigit(pattern[at + 1]) && width <= kWidestFrameNumber) {
            width = width * 10 + (pattern[++at] - '0');
        }
        const char conversion = at + 1 < pattern.size() ? pattern[++at] : 0;
        if (conversion == '%') {
            name += '%';
            continue;
        }
        if (conversion != 'd' || numbered || width > kWidestFrameNumber) return "";
        const std::string digits = std::to_string(number);
        name += std::string(std::max(0, width - static_cast<int>(digits.size())), '0') + digits;
        numbered = true;
    }
    return numbered ? name : "";
}

bool hasFramePattern(const std::string& name) {
    return !sequencePictureName(name, 0).empty();
}

bool isDigits(const std::string& text, size_t from) {
    return from < text.size() &&
           std::all_of(text.begin() + static_cast<long>(from), text.end(), isDigit);
}

const char* kindOfSpecialFile(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) return "a folder";
    if (S_ISFIFO(status.st_mode)) return "a FIFO";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "a device";
    if (S_ISSOCK(status.st_mode)) return "a socket";
    return "not a regular file";
}

// The image sequence reader starts at any number from 0 to 4, as FFmpeg's does.
bool sequenceStartExists(const std::string& pattern) {
    for (int number = 0; number <= 4; ++number) {
        struct stat status {};
        const std::string path = sequencePictureName(pattern, number);
        if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return true;
    }
    return false;
}

}  // namespace

bool ofIsCameraName(const std::string& name) {
    const std::string device = "/dev/video";
    return name.rfind(device, 0) == 0 && isDigits(name, device.size());
}

bool ofIsVideoName(const std::string& name) {
    if (ofIsCameraName(name) || hasFramePattern(name)) return true;
    const std::string extension = ofGetFileExtensionLowerCase(name);
    for (const char* known : containerExtensions) {
        if (extension == known) return true;
    }
    return false;
}

bool ofVideoInputUrl(const std::string& name, std::string& url, std::string& reason) {
    if (ofIsCameraName(name)) {
        struct stat status {};
        if (stat(name.c_str(), &status) != 0) {
            reason = "no camera (" + name + " does not exist)";
            return false;
        }
        url = name;
        return true;
    }
    url = ofToDataPath(name);
    if (hasFramePattern(name)) {
        if (sequenceStartExists(url)) return true;
        reason = "no picture of the sequence exists (numbered from 0 to 4 at the start)";
        return false;
    }
    struct stat status {};
    if (stat(url.c_str(), &status) != 0) {
        reason = "no such file";
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = std::string("not a video: ") + kindOfSpecialFile(status);
        return false;
    }
    return true;
}

bool ofProbeVideo(const std::string& name, int& width, int& height, std::string& reason) {
    std::string url;
    if (!ofVideoInputUrl(name, url, reason)) return false;
    ofVideoDecoder decoder;
    const char* format = ofIsCameraName(name) ? "video4linux2" : nullptr;
    if (!decoder.open(url, format, "", reason)) return false;
    width = decoder.getWidth();
    height = decoder.getHeight();
    return true;
}
