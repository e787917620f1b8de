#include <cstdio>
#include <cstdlib>

#include "ofApp.h"
#include "ofAppGlutWindow.h"
#include "ofMain.h"

// life [SEED]: Conway's game of life on a random 640 x 480 field, one generation a frame.
int main(int argc, char** argv) {
    unsigned long seed = 1;
    if (argc > 1) {
        char* end = nullptr;
        seed = std::strtoul(argv[1], &end, 10);
        if (argc > 2 || *end != '\0' || end == argv[1]) {
            std::fprintf(stderr, "usage: life [SEED]   (SEED a whole number)\n");
            return 1;
        }
    }
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 640, 480, 0);
    ofRunApp(new ofApp(640, 480, static_cast<unsigned>(seed)));
    return 0;
}
