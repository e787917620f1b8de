#include "ofApp.h"
#include "ofAppGlutWindow.h"
#include "ofMain.h"

// firstEffect [PHOTO]: the photo (the data folder's fondo.jpg if none is named) under a lens
// that follows the pointer.
int main(int argc, char** argv) {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 800, 600, 0);
    ofRunApp(new ofApp(argc > 1 ? argv[1] : "fondo.jpg"));
    return 0;
}
