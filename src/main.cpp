#include "ofAppGlutWindow.h"
#include "ofMain.h"
#include "testApp.h"

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, 0);
    // The application compiles its programs while it is built, so it can only be made once
    // the window's GL context exists. The kit owns it from here on and never gives control
    // back; the process ends from inside the kit.
    ofRunApp(new testApp);
    return 0;
}
