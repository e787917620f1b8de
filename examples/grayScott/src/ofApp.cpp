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

// All U, no V, except a few squares of half U and a quarter V that start the reaction.
void seedField(ofFbo& field, int width, int height) {
    field.begin();
    ofClear(255, 0, 0, 255);
    ofPushStyle();
    ofDisableAlphaBlending();
    ofFill();
    ofSetColor(128, 64, 0, 255);
    const float side = 8;
    const float spots[][2] = {{0.5f, 0.5f}, {0.3f, 0.35f}, {0.7f, 0.6f}};
    for (const auto& spot : spots) {
        ofDrawRectangle(spot[0] * width - side / 2, spot[1] * height - side / 2, side, side);
    }
    ofPopStyle();
    field.end();
}

}  // namespace

ofApp::ofApp(int width, int height) : fieldWidth(width), fieldHeight(height) {}

void ofApp::setup() {
    ofSetWindowShape(fieldWidth, fieldHeight);
    reaction.allocate(fieldWidth, fieldHeight, GL_RGBA32F_ARB);
    reaction.setCode(grayScottProgram);
    reaction.passCount = passes;
    for (ofFbo& buffer : reaction.bufferPair.buffers) seedField(buffer, fieldWidth, fieldHeight);
}

void ofApp::update() {
    reaction.update();
}

void ofApp::draw() {
    ofBackground(0);
    ofSetColor(255);
    reaction.draw(0, 0);
}
