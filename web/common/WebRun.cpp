#include "WebRun.h"

#include "ScriptedInput.h"
#include "WholeNumber.h"
#include "ofAppCanvasWindow.h"
#include "ofMain.h"
#include "ofxWater.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kScriptedKey = ' ';

}  // namespace

std::string parseWebRunOptions(const std::vector<std::string>& arguments, WebRunOptions& run,
                               std::vector<std::string>& rest) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        const bool ours = name == "--frames" || name == "--pointer" || name == "--key";
        if (!ours) {
            rest.push_back(name);
            continue;
        }
        if (i + 1 == arguments.size()) return name + " needs a value";
        const std::string& value = arguments[++i];
        std::string error;
        if (name == "--frames") {
            error = parseWholeNumber(value, 1, run.frames);
            if (!error.empty()) error = "--frames: " + error;
        } else if (name == "--pointer") {
            error = run.pointer.parse(value);
        } else {
            error = run.keys.add(value);
        }
        if (!error.empty()) return error;
    }
    return "";
}

void attachWebRun(ofAppCanvasWindow& window, const WebRunOptions& run,
                  std::function<void(int frame)> afterDisplay) {
    window.setPreserveDrawing(true);
    window.setFrameCount(run.frames);
    window.setFixedTimeStep(kFrameSeconds);
    const ScriptedInput input(run.pointer, run.keys, kScriptedKey);
    window.setBeforeUpdate([input](int frame) { input.feed(frame); });
    window.setAfterDisplay(std::move(afterDisplay));
}

void WebRunReadBack::afterFrame(int frame, ofxWater& water) {
    const int fromTheEnd = frames - 1 - frame;
    if (fromTheEnd < 0 || fromTheEnd >= kKept) return;
    const ofTexture& texture = water.getInputTexture(1);
    bounceWidth = static_cast<int>(texture.getWidth());
    bounceHeight = static_cast<int>(texture.getHeight());
    texture.readPixels(bounceMaps[fromTheEnd]);
}
