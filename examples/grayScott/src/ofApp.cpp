#include "ofApp.h"

namespace {

// One explicit step of du/dt = Du lap(u) - u v^2 + F (1 - u), dv/dt = Dv lap(v) + u v^2 -
// (F + k) v with a time step of 1 and the five-point Laplacian; 4 D stays below 1, which
// keeps the step stable. The edges are closed: a fetch beyond them reads the edge texel.
const char* const grayScottProgram = R"(
uniform sampler2DRect backbuffer;
const float diffusionU = 0.16;
const float diffusionV = 0.08;
const float feed = 0.060;
const float kill = 0.062;
vec2 at(vec2 st) { return texture2DRect(backbuffer, st).rg; }
void main() {
    vec2 st = gl_TexCoord[0].st;
    vec2 c = at(st);
    vec2 laplacian = at(st + vec2(1.0, 0.0)) + at(st - vec2(1.0, 0.0)) +
                     at(st + vec2(0.0, 1.0)) + at(st - vec2(0.0, 1.0)) - 4.0 * c;
    float reacted = c.r * c.g * c.g;
    float u = c.r + diffusionU * laplacian.r - reacted + feed * (1.0 - c.r);
    float v = c.g + diffusionV * laplacian.g + reacted - (feed + kill) * c.g;
    gl_FragColor = vec4(u, v, 0.0, 1.0);
}
)";

// Shows V, the substance the reaction makes, from deep blue (none) to white (a third).
const char* const displayProgram = R"(
uniform sampler2DRect field;
void main() {
    float v = texture2DRect(field, gl_TexCoord[0].st).g;
    gl_FragColor = vec4(mix(vec3(0.03, 0.08, 0.22), vec3(0.92, 0.96, 1.0), clamp(3.0 * v, 0.0, 1.0)), 1.0);
}
)";

// All U, no V, except a few spots of half U and a quarter V that start the reaction,
// placed as fractions of the field.
void seedField(ofFbo& field, int width, int height) {
    field.begin();
    ofClear(255, 0, 0, 255);
    ofPushStyle();
    ofDisableAlphaBlending();
    ofFill();
    ofSetColor(128, 64, 0, 255);
    const float spots[][2] = {{0.5f, 0.5f},   {0.27f, 0.33f}, {0.71f, 0.62f}, {0.38f, 0.74f},
                              {0.82f, 0.24f}, {0.15f, 0.8f},  {0.6f, 0.18f}};
    for (const auto& spot : spots) ofDrawCircle(spot[0] * width, spot[1] * height, 5);
    ofPopStyle();
    field.end();
}

}  // namespace

ofApp::ofApp(int width, int height) : fieldWidth_(width), fieldHeight_(height) {}

void ofApp::setup() {
    ofSetWindowShape(fieldWidth_, fieldHeight_);
    reaction_.allocate(fieldWidth_, fieldHeight_, GL_RGBA32F);
    reaction_.setCode(grayScottProgram);
    reaction_.passCount = kPasses;
    for (ofFbo& buffer : reaction_.bufferPair.buffers) seedField(buffer, fieldWidth_, fieldHeight_);
    display_.setupShaderFromSource(GL_FRAGMENT_SHADER, displayProgram);
    display_.linkProgram();
}

void ofApp::update() {
    reaction_.update();
}

void ofApp::draw() {
    ofBackground(0);
    ofSetColor(255);
    // The field texture is drawn on unit 0, where the display program's sampler reads.
    display_.begin();
    reaction_.draw(0, 0);
    display_.end();
}
