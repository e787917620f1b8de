// The water for other pages (kelvra-water.js): the page hands over the decoded picture and
// passes --picture NAME, --fit none|contain|cover, --resolution R, --damping D,
// --brush RADIUS[,GREY], --pixel-ratio P and the canvas's --size WxH; the pointer comes
// through kelvraPointer and drops through kelvraDrop, both in canvas pixels. Options the
// water refuses end main() with one line and the page's event "refused".
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "DecimalNumber.h"
#include "SizeArgument.h"
#include "WaterEmbedApp.h"
#include "WebPage.h"
#include "WholeNumber.h"
#include "ofAppCanvasWindow.h"
#include "ofInputEvents.h"

namespace {

WaterEmbedApp* app = nullptr;

// The page's pointer, given to the kit once per frame before its update.
struct PagePointer {
    int x = 0, y = 0;
    bool moved = false;
} pagePointer;

CommandLine::ValueParser storeKnob(const std::string& option, const char* knob,
                                   WaterEmbedSettings& settings) {
    return [option, knob, &settings](const std::string& value) {
        float number = 0;
        if (!readDecimal(value, number)) return option + ": \"" + value + "\" is not a number";
        settings.knobs.emplace_back(knob, number);
        return std::string();
    };
}

std::string parseBrush(const std::string& text, WaterEmbedSettings& settings) {
    const size_t comma = text.find(',');
    std::string why = storeKnob("--brush", "brushRadius", settings)(text.substr(0, comma));
    if (why.empty() && comma != std::string::npos) {
        why = storeKnob("--brush", "brushGrey", settings)(text.substr(comma + 1));
    }
    return why;
}

// A scale in (0, 1] or a width in pixels, as the demo's --resolution, the width no wider
// than the kit's largest window (a field is never wider than its picture).
std::string parseResolution(const std::string& text, WaterEmbedSettings& settings) {
    long long width = 0;
    const bool tooWide =
        readWholeNumber(text, 2, kLargestWindowSide, width) == WholeNumberReading::tooLarge;
    std::string why =
        tooWide ? "\"" + text + "\" is wider than " + std::to_string(kLargestWindowSide) + " pixels"
                : ofxWaterResolution::parse(text, settings.resolution);
    settings.resolutionGiven = why.empty();
    return why.empty() ? why : "--resolution: " + why;
}

std::string parsePixelRatio(const std::string& text, float& ratio) {
    constexpr float kLargestRatio = 8;
    if (readDecimal(text, ratio) && ratio >= 1 && ratio <= kLargestRatio) return "";
    return "--pixel-ratio: \"" + text + "\" is not a number from 1 to 8";
}

int refuse(const std::string& why) {
    std::fprintf(stderr, "kelvra-water: %s\n", why.c_str());
    notifyPage("refused");
    return 2;
}

}  // namespace

extern "C" {

// A drop at (x, y) in canvas pixels, of the radius in pixels and the height (0 to 1).
EMSCRIPTEN_KEEPALIVE void kelvraDrop(float x, float y, float radius, float strength) {
    if (app) app->drop(x, y, radius, strength);
}

// Where the page's pointer (or finger) is over the water, in canvas pixels.
EMSCRIPTEN_KEEPALIVE void kelvraPointer(int x, int y) {
    pagePointer = {x, y, true};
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
    commandLine.addValue(
        "--resolution", [&](const std::string& value) { return parseResolution(value, settings); });
    commandLine.addValue("--damping", storeKnob("--damping", "damping", settings));
    commandLine.addValue("--brush",
                         [&](const std::string& value) { return parseBrush(value, settings); });
    commandLine.addValue("--pixel-ratio", [&](const std::string& value) {
        return parsePixelRatio(value, settings.pixelRatio);
    });
    commandLine.addValue("--size", [&](const std::string& value) {
        return readSize(value, width, height) ? "" : "--size: \"" + value + "\" is not WxH";
    });
    if (const std::string error = commandLine.parse(arguments); !error.empty()) {
        return refuse(error);
    }
    // The page listens for the pointer over its whole element, the content above the
    // canvas included, and lets the browser keep its touch gestures; the canvas's own
    // events are left alone.
    window.setBeforeUpdate([](int) {
        if (!pagePointer.moved) return;
        pagePointer.moved = false;
        ofNotifyMouseMoved(pagePointer.x, pagePointer.y);
    });
    ofSetupOpenGL(&window, width, height, 0);
    app = new WaterEmbedApp(settings);
    if (const std::string why = app->takeKnobs(); !why.empty()) {
        delete app;
        app = nullptr;
        window.releaseContextResources();
        return refuse(why);
    }
    notifyPage("started");
    ofRunApp(app);
    return 0;
}
