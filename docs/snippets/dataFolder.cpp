#include <filesystem>
#include <string>
#include <utility>

#include "ofAppGlutWindow.h"
#include "ofMain.h"

// Shows the picture named on the command line, else photo.jpg from the data folder.
class PictureApp : public ofBaseApp {
public:
    explicit PictureApp(std::string path) : path_(std::move(path)) {}
    void setup() override { picture_.loadImage(path_); }
    void draw() override { picture_.draw(0, 0); }

private:
    std::string path_;
    ofImage picture_;
};

int main(int argc, char** argv) {
    // The data folder: data/ in the folder the program runs from.
    ofSetDataPathRoot(std::filesystem::absolute("data").string());
    // A name on the command line means one from the working folder, so it is made absolute.
    const std::string picture =
        argc > 1 ? std::filesystem::absolute(argv[1]).string() : "photo.jpg";
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 640, 480, 0);
    ofRunApp(new PictureApp(picture));
    return 0;
}
