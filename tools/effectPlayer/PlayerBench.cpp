// effectPlayerBench: what the player costs per frame beyond the framework itself. Two
// paths run the same program at the same size on the headless window, in turns over
// several rounds so that drift on the machine hits both alike:
//   framework  a plain KelvraObject: its generic update() and its output drawn into the
//              window, the least any application that shows an effect does;
//   player     the player's whole frame: the file watcher's look, the effect's persistent
//              pass with its uniforms, the title, the output and the overlay drawn.
// Every frame ends with glFinish; a frame's time is the span between two displayed frames,
// the kit's own loop included, as a person sees it.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "FrameTimer.h"
#include "KelvraObject.h"
#include "PlayerApp.h"
#include "PlayerOptions.h"
#include "PlayerStart.h"
#include "ofAppHeadlessWindow.h"
#include "ofGLFinish.h"
#include "ofMain.h"

namespace {

class FrameworkApp : public ofBaseApp {
public:
    FrameworkApp(const PlayerOptions& options, std::string text)
        : options_(options), text_(std::move(text)) {}

    void setup() override {
        ofDisableAlphaBlending();
        effect_.passCount = options_.passes;
        effect_.allocate(options_.width, options_.height, options_.internalFormat);
        effect_.setCode(text_);
        if (!options_.picturePaths.empty() && picture_.loadImage(options_.picturePaths[0])) {
            effect_.setTexture(picture_.getTextureReference(), 0);
        }
    }
    void update() override { effect_.update(); }
    void draw() override {
        ofSetColor(255);
        effect_.draw(0, 0);
    }

private:
    const PlayerOptions& options_;
    std::string text_;
    KelvraObject effect_;
    ofImage picture_;
};

// Milliseconds of every frame after the warm-up, for one run of the app.
std::vector<double> timeFrames(ofAppHeadlessWindow& window, ofBaseApp* app, int frames) {
    std::vector<double> times;
    times.reserve(static_cast<size_t>(frames));
    window.setFrameCount(frames + kWarmUpFrames);
    const std::function<void(int)> timeInterval = timeDisplayIntervals(times);
    window.setAfterDisplay([&](int frame) {
        ofFinishGL();
        timeInterval(frame);
    });
    ofRunApp(app);
    window.setAfterDisplay(nullptr);
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    PlayerOptions options;
    int frames = 200, rounds = 3;
    CommandLine commandLine;
    commandLine.setPositional([&options](const std::string& value) {
        (options.programPath.empty() ? options.programPath : options.picturePaths.emplace_back()) =
            value;
        return std::string();
    });
    commandLine.addValue("--size", [&options](const std::string& value) {
        return parseSize(value, options.width, options.height);
    });
    commandLine.addValue("--passes", storeWholeNumber("--passes", options.passes));
    commandLine.addValue("--frames", storeWholeNumber("--frames", frames));
    commandLine.addValue("--rounds", storeWholeNumber("--rounds", rounds));
    std::string error = commandLine.parse(std::vector<std::string>(argv + 1, argv + argc));
    if (error.empty() && options.programPath.empty()) error = "no fragment program file given";
    std::string text;
    if (error.empty()) preparePlayer(options, text, error);
    if (commandLine.helpAsked() || !error.empty()) {
        if (!error.empty()) std::fprintf(stderr, "effectPlayerBench: %s\n", error.c_str());
        std::fputs(
            "usage: effectPlayerBench FILE.frag [PICTURE] [--size WxH] [--passes N]\n"
            "                         [--frames N] [--rounds R]\n",
            error.empty() ? stdout : stderr);
        return error.empty() ? 0 : 2;
    }

    ofAppHeadlessWindow window;
    ofSetupOpenGL(&window, options.width, options.height, 0);
    std::vector<double> framework, player;
    for (int round = 0; round < rounds; ++round) {
        const std::vector<double> f = timeFrames(window, new FrameworkApp(options, text), frames);
        framework.insert(framework.end(), f.begin(), f.end());
        const std::vector<double> p =
            timeFrames(window, new PlayerApp(options, text, PlayerApp::Mode::Live), frames);
        player.insert(player.end(), p.begin(), p.end());
    }
    const double frameworkMedian = median(framework), playerMedian = median(player);
    std::printf("| size | passes | path | median ms | min ms |\n|---|---:|---|---:|---:|\n");
    for (const auto& [name, times, middle] :
         {std::make_tuple("framework", &framework, frameworkMedian),
          std::make_tuple("player", &player, playerMedian)}) {
        std::printf("| %dx%d | %d | %s | %.3f | %.3f |\n", options.width, options.height,
                    options.passes, name, middle, *std::min_element(times->begin(), times->end()));
    }
    std::printf("\nplayer / framework (median frame): %.3f\n", playerMedian / frameworkMedian);
    return 0;
}
