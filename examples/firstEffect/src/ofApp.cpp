#include "ofApp.h"

#include "ofPictureFit.h"

namespace {

constexpr int kWindowWidth = 800, kWindowHeight = 600;

// tex0 is the effect's only input; "mouse" is the pointer as a fraction of the window and
// "size" the effect's size, so mouse * size is the pointer in texels. Near the pointer each
// texel shows a point of the photo nearer the pointer than itself, which magnifies.
const char* const lensProgram = R"(
uniform sampler2DRect tex0;
uniform vec2 mouse;
uniform vec2 size;
const float radius = 90.0;
const float strength = 0.6;
void main() {
    vec2 st = gl_TexCoord[0].st;
    vec2 pointer = mouse * size;
    vec2 away = st - pointer;
    float pull = strength * exp(-dot(away, away) / (2.0 * radius * radius));
    gl_FragColor = texture2DRect(tex0, pointer + away * (1.0 - pull));
}
)";

}  // namespace

ofApp::ofApp(std::string path) : photoPath_(std::move(path)) {}

void ofApp::setup() {
    ofSetWindowShape(kWindowWidth, kWindowHeight);
    // Sized first, then the program: its inputs take the effect's size.
    lens_.allocate(kWindowWidth, kWindowHeight);
    lens_.setCode(lensProgram);

    ofImage photo;
    ofPictureLayout place;
    ofLoadFittedImage(photoPath_, ofFitMode::Contain, kWindowWidth, kWindowHeight, photo, place);
    lens_.begin(0);
    ofSetColor(255);
    photo.draw(static_cast<float>(place.x), static_cast<float>(place.y));
    lens_.end(0);
}

void ofApp::update() {
    lens_.update();
}

void ofApp::draw() {
    ofBackground(0);
    ofSetColor(255);
    lens_.draw(0, 0);
}
