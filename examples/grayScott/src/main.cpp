#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ofApp.h"
#include "ofAppGlutWindow.h"
#include "ofAppHeadlessWindow.h"
#include "ofMain.h"

namespace {

constexpr int kFieldWidth = 640, kFieldHeight = 480;

int usage() {
    std::fprintf(stderr, "usage: grayScott [--save PICTURE.png|.jpg FRAMES]\n");
    return 1;
}

// Without a window: runs the given number of frames and saves the last one.
int saveFrame(const std::string& path, int frames) {
    ofAppHeadlessWindow window;
    ofSetupOpenGL(&window, kFieldWidth, kFieldHeight, 0);
    window.setFrameCount(frames);
    bool saved = false;
    window.setAfterDisplay([&](int frame) {
        if (frame == frames - 1) saved = ofSaveScreen(path);
    });
    ofRunApp(new ofApp(kFieldWidth, kFieldHeight));
    return saved ? 0 : 1;
}

}  // namespace

// grayScott: reaction-diffusion spreading from three spots over a 640 x 480 field.
int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--save") == 0) {
        char* end = nullptr;
        const long frames = std::strtol(argv[3], &end, 10);
        if (*end != '\0' || frames < 1 || frames > 1000000) return usage();
        // A name on the command line is meant from where the command runs, not from the
        // data folder that the kit resolves relative names in.
        return saveFrame(std::filesystem::absolute(argv[2]).string(), static_cast<int>(frames));
    }
    if (argc != 1) return usage();
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, kFieldWidth, kFieldHeight, 0);
    ofRunApp(new ofApp(kFieldWidth, kFieldHeight));
    return 0;
}
