#include "KelvraJsonFile.h"

#include <cstdio>
#include <vector>

#include "KelvraJson.h"
#include "ofInputFile.h"
#include "ofOutputFile.h"

namespace {

// A mapping or a bank of nine presets is a few kilobytes.
constexpr size_t kLargestFile = 1 << 20;

}  // namespace

bool kelvraReadJsonFile(const std::string& path, nlohmann::json& json, std::string& reason) {
    std::vector<unsigned char> bytes;
    if (!ofReadRegularFile(path, kLargestFile, bytes, reason)) return false;
    json = kelvraParseJson(std::string(bytes.begin(), bytes.end()));
    if (json.is_discarded() || !json.is_object()) {
        reason = path + ": not a JSON object";
        return false;
    }
    return true;
}

bool kelvraWriteJsonFile(const std::string& path, const nlohmann::json& json, std::string& reason) {
    ofOutputFile file;
    if (!file.open(path, reason)) return false;
    const std::string text = json.dump(2) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), file.file()) != text.size()) {
        file.drop();
        reason = "cannot write " + path;
        return false;
    }
    return file.commit(reason);
}
