// The water effect over the picture named on the command line, on a headless window of
// the picture's size. The water is never disturbed, so it is flat and refracts and shades
// nothing: the window must show the picture itself. Exits 0 if it does, 1 if it does not,
// 2 on a wrong command line.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ofAppHeadlessWindow.h"
#include "ofMain.h"
#include "ofxWater.h"

namespace {

constexpr int framesShown = 3;
// The picture's 8-bit levels go into a float framebuffer and come back through texel-centre
// fetches with a zero offset, so each level returns exactly; one level allows for a driver
// that rounds the conversion back to 8 bits differently.
constexpr int levelTolerance = 1;

class FlatWaterApp : public ofBaseApp {
public:
    explicit FlatWaterApp(std::string picturePath) : path(std::move(picturePath)) {}

    void setup() override { water.loadBackground(path); }
    void update() override { water.update(); }
    void draw() override {
        ofBackground(0);
        ofSetColor(255);
        water.draw(0, 0);
    }

private:
    std::string path;
    ofxWater water;
};

int countWrongPixels(const std::vector<unsigned char>& shown, const ofImage& picture) {
    const unsigned char* expected = picture.getPixels();
    int wrong = 0;
    for (std::size_t i = 0; i < shown.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(shown[i + c] - expected[i + c]) > levelTolerance) {
                ++wrong;
                break;
            }
        }
    }
    return wrong;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: consumer PICTURE\n");
        return 2;
    }
    const std::string path = argv[1];

    ofAppHeadlessWindow window;
    ofSetupOpenGL(&window, 64, 64, 0);
    ofImage picture;
    if (!picture.loadImage(path)) return 1;
    const int width = static_cast<int>(picture.getWidth());
    const int height = static_cast<int>(picture.getHeight());
    ofSetWindowShape(width, height);

    std::vector<unsigned char> shown;
    window.setFrameCount(framesShown);
    window.setAfterDisplay([&](int) { window.readPixels(shown); });
    ofRunApp(new FlatWaterApp(path));

    if (shown.size() != static_cast<std::size_t>(width) * height * 4) {
        std::fprintf(stderr, "consumer: the window showed no %d x %d frame\n", width, height);
        return 1;
    }
    const int wrong = countWrongPixels(shown, picture);
    if (wrong > 0) {
        std::fprintf(stderr, "consumer: %d of %d pixels differ from the picture\n", wrong,
                     width * height);
        return 1;
    }
    std::printf("consumer: the window shows the %d x %d picture\n", width, height);
    return 0;
}
