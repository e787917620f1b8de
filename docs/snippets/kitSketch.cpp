#include "ofAppGlutWindow.h"
#include "ofMain.h"

// A window with a few shapes; the circle follows the pointer.
class SketchApp : public ofBaseApp {
public:
    void setup() override { ofSetWindowShape(400, 300); }
    void draw() override {
        ofBackground(20);
        ofFill();
        ofSetColor(240, 180, 60);
        ofDrawRectangle(40, 40, 120, 80);
        ofSetColor(90, 200, 255);
        ofDrawCircle(static_cast<float>(mouseX), static_cast<float>(mouseY), 25);
        ofSetColor(255);
        ofDrawLine(0, 280, 400, 280);
        ofDrawBitmapString("hello", 40, 150);
    }
};

int main() {
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 400, 300, 0);
    ofRunApp(new SketchApp);  // the kit owns the app from here on
    return 0;
}
