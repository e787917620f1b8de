// The water for other pages (kelvra-water.js): the page hands over the decoded picture and
// passes --picture NAME, --fit none|contain|cover, --resolution R, --damping D,
// --brush RADIUS[,GREY] and the canvas's --size WxH; drops come through kelvraDrop.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "SizeArgument.h"
#include "WaterEmbedApp.h"
#include "WebPage.h"
#include "ofAppCanvasWindow.h"

namespace {

WaterEmbedApp* app = nullptr;

std::string parseFraction(const std::string& text, float& value) {
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != 0 || !(value >= 0)) return "\"" + text + "\" is not a number";
    return "";
}

std::string parseBrush(const std::string& text, WaterEmbedSettings& settings) {
    const size_t comma = text.find(',');
    std::string why = parseFraction(text.substr(0, comma), settings.brushRadius);
    if (why.empty() && comma != std::string::npos) {
        float grey = 0;
        why = parseFraction(text.substr(comma + 1), grey);
        settings.brushGrey = static_cast<int>(grey);
    }
    return why.empty() ? "" : "--brush: " + why;
}

}  // namespace

extern "C" {

// A drop at (x, y) in canvas pixels, of the radius in pixels and the height (0 to 1).
EMSCRIPTEN_KEEPALIVE void kelvraDrop(float x, float y, float radius, float strength) {
    if (app) app->drop(x, y, radius, strength);
}

}  // extern "C"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    ofAppCanvasWindow& window = webPageWindow(arguments);
    WaterEmbedSettings settings;
    int width = 640, height = 480;
    CommandLine commandLine;
    commandLine.addValue("--picture", storeText("--picture", settings.picture));
    commandLine.addValue("--fit", [&](const std::string& value) {
        return ofParseFitMode(value, settings.fit) ? std::string() : "--fit: \"" + value + "\"";
    });
    commandLine.addValue("--resolution", [&](const std::string& value) {
        const std::string why = ofxWaterResolution::parse(value, settings.resolution);
        return why.empty() ? why : "--resolution: " + why;
    });
    commandLine.addValue("--damping", [&](const std::string& value) {
        const std::string why = parseFraction(value, settings.damping);
        return why.empty() ? why : "--damping: " + why;
    });
    commandLine.addValue("--brush",
                         [&](const std::string& value) { return parseBrush(value, settings); });
    commandLine.addValue("--size", [&](const std::string& value) {
        return readSize(value, width, height) ? "" : "--size: \"" + value + "\" is not WxH";
    });
    if (const std::string error = commandLine.parse(arguments); !error.empty()) {
        std::fprintf(stderr, "kelvra-water: %s\n", error.c_str());
        notifyPage("failed");
        return 2;
    }
    ofSetupOpenGL(&window, width, height, 0);
    app = new WaterEmbedApp(settings);
    notifyPage("started");
    ofRunApp(app);
    return 0;
}
