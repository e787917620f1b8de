#include "ofApp.h"
#include "ofAppGlutWindow.h"
#include "ofMain.h"

// waterPicture [PICTURE]: the picture (the data folder's fondo.jpg if none is named) under
// water; move the pointer over it.
int main(int argc, char** argv) {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 640, 480, 0);
    ofRunApp(new ofApp(argc > 1 ? argv[1] : "fondo.jpg"));
    return 0;
}
