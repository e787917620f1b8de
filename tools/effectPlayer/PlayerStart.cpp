#include "PlayerStart.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <vector>

#include "ProgramFile.h"
#include "ofImageDecoder.h"
#include "ofVideoInput.h"

namespace {

constexpr int kDefaultWidth = 640, kDefaultHeight = 480;

std::string absolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char folder[PATH_MAX];
    if (getcwd(folder, sizeof(folder)) == nullptr) return path;
    return std::string(folder) + "/" + path;
}

bool checkPicture(const std::string& path, ofDecodedImage& decoded, std::string& reason) {
    if (ofIsVideoName(path)) {
        if (ofProbeVideo(absolutePath(path), decoded.width, decoded.height, reason)) return true;
        reason = path + ": " + reason;
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reason = path + ": cannot open the picture";
        return false;
    }
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                           std::istreambuf_iterator<char>()};
    if (file.bad()) {
        reason = path + ": cannot read the picture";
        return false;
    }
    if (!ofDecodeImage(bytes.data(), bytes.size(), path, ofDecodeLimits(), decoded, reason)) {
        reason = path + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace

bool preparePlayer(PlayerOptions& options, std::string& programText, std::string& reason) {
    if (!readProgramText(options.programPath, programText, reason)) return false;
    // Saved pictures go beside it, and the kit would put a relative path into its data
    // folder.
    options.programPath = absolutePath(options.programPath);
    for (size_t i = 0; i < options.picturePaths.size(); ++i) {
        std::string& path = options.picturePaths[i];
        ofDecodedImage decoded;
        if (!checkPicture(path, decoded, reason)) return false;
        if (i == 0 && options.width == 0) {
            options.width = decoded.width;
            options.height = decoded.height;
        }
        path = absolutePath(path);
    }
    if (options.width == 0) {
        options.width = kDefaultWidth;
        options.height = kDefaultHeight;
    }
    return true;
}
