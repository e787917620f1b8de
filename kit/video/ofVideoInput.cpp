#include "ofVideoInput.h"

#include <sys/stat.h>

#include <cstdio>
#include <regex>

#include "../utils/ofDataPath.h"
#include "ofVideoDecoder.h"

namespace {

const char* const containerExtensions[] = {".mp4", ".m4v", ".mkv", ".webm", ".mov", ".avi", ".gif"};

// A printf number conversion such as %d or %04d, as image sequences are named.
bool hasFramePattern(const std::string& name) {
    static const std::regex pattern("%0?[0-9]*d");
    return std::regex_search(name, pattern);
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
        char path[4096];
        std::snprintf(path, sizeof path, pattern.c_str(), number);
        struct stat status {};
        if (stat(path, &status) == 0 && S_ISREG(status.st_mode)) return true;
    }
    return false;
}

}  // namespace

bool ofIsCameraName(const std::string& name) {
    static const std::regex camera("/dev/video[0-9]+");
    return std::regex_match(name, camera);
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
