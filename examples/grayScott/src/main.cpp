#include "ofApp.h"
#include "ofAppGlutWindow.h"
#include "ofMain.h"

// grayScott: reaction-diffusion spreading from three spots over a 640 x 480 field.
int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 640, 480, 0);
    ofRunApp(new ofApp(640, 480));
    return 0;
}
