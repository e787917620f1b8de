#include "DemoSession.h"

#include "DemoCommandLine.h"
#include "WholeNumber.h"

namespace {

// Settings follow the first line, one per line, in the order they were written.
std::string settingLine(const std::string& path, size_t index) {
    return path + ":" + std::to_string(index + 2) + ": ";
}

std::string readSetting(const std::string& name, const std::string& value, DemoSettings& settings) {
    const std::string option = "setting " + name;
    if (name == "picture") {
        if (value.empty()) return option + ": no picture";
        settings.picture = value;
        return "";
    }
    if (name == "size") return parseWindowSize(option, value, settings.width, settings.height);
    if (name == "fit") return parseFit(option, value, settings.fit);
    if (name == "resolution") return parseResolution(option, value, settings.resolution);
    if (name == "fps") {
        const std::string why = parseWholeNumber(value, 1, settings.framesPerSecond);
        return why.empty() ? "" : option + ": \"" + value + "\" " + why;
    }
    if (name == "rain-seed") return parseRainSeed(option, value, settings.rainSeed);
    for (auto [setting, field] :
         {std::pair{"fullscreen", &settings.fullscreen}, std::pair{"view-key", &settings.viewKey},
          std::pair{"preset-keys", &settings.presetKeys},
          std::pair{"clean", &settings.startsClean}}) {
        if (name != setting) continue;
        if (value != "yes" && value != "no") return option + ": \"" + value + "\" is not yes or no";
        *field = value == "yes";
        return "";
    }
    return "unknown setting \"" + name + "\"";
}

}  // namespace

// The optional settings only when they are not the demo's defaults, so a default run's
// session reads as it always has.
ofSessionSettings demoSessionSettings(const DemoSettings& settings) {
    ofSessionSettings written = {
        {"picture", settings.picture},
        {"size", std::to_string(settings.width) + "x" + std::to_string(settings.height)},
        {"fit", ofFitModeName(settings.fit)},
        {"fullscreen", settings.fullscreen ? "yes" : "no"},
    };
    if (!settings.resolution.isFullSize())
        written.emplace_back("resolution", settings.resolution.toString());
    if (settings.framesPerSecond > 0)
        written.emplace_back("fps", std::to_string(settings.framesPerSecond));
    if (settings.rainSeed != 0)
        written.emplace_back("rain-seed", std::to_string(settings.rainSeed));
    if (settings.viewKey) written.emplace_back("view-key", "yes");
    if (settings.presetKeys) written.emplace_back("preset-keys", "yes");
    if (settings.startsClean) written.emplace_back("clean", "yes");
    return written;
}

std::string demoSettingsFromSession(const ofSession& session, const std::string& path,
                                    DemoSettings& settings) {
    settings = {};
    for (size_t i = 0; i < session.settings.size(); ++i) {
        const auto& [name, value] = session.settings[i];
        if (std::string error = readSetting(name, value, settings); !error.empty()) {
            return settingLine(path, i) + error;
        }
    }
    for (const char* name : {"picture", "size", "fit", "fullscreen"}) {
        if (!session.setting(name)) return path + ": the session has no setting " + name;
    }
    return "";
}
