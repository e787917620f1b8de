#include "LifeEffect.h"

namespace {

// A cell is alive when its texel is brighter than half; the neighbours' coordinates wrap
// with mod, and texel centres sit at whole numbers plus one half, so every fetch hits a
// texel centre and reads its value exactly.
const char* const lifeProgram = R"(
uniform sampler2DRect backbuffer;
uniform vec2 size;
float alive(vec2 st) { return texture2DRect(backbuffer, mod(st, size)).r > 0.5 ? 1.0 : 0.0; }
void main() {
    vec2 st = gl_TexCoord[0].st;
    float neighbours = alive(st + vec2(-1.0, -1.0)) + alive(st + vec2(0.0, -1.0)) +
                       alive(st + vec2(1.0, -1.0)) + alive(st + vec2(-1.0, 0.0)) +
                       alive(st + vec2(1.0, 0.0)) + alive(st + vec2(-1.0, 1.0)) +
                       alive(st + vec2(0.0, 1.0)) + alive(st + vec2(1.0, 1.0));
    bool next = neighbours == 3.0 || (neighbours == 2.0 && alive(st) == 1.0);
    gl_FragColor = next ? vec4(1.0) : vec4(0.0, 0.0, 0.0, 1.0);
}
)";

}  // namespace

LifeEffect::LifeEffect() {
    // Compiled by allocate, which gives the effect its size first.
    fragmentCode = lifeProgram;
}

void LifeEffect::seed(const std::vector<unsigned char>& cells) {
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (bufferPair.destination == nullptr || cells.size() != static_cast<size_t>(w) * h) return;
    std::vector<unsigned char> rgba(cells.size() * 4);
    for (size_t i = 0; i < cells.size(); ++i) {
        const unsigned char level = cells[i] != 0 ? 255 : 0;
        rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = level;
        rgba[4 * i + 3] = 255;
    }
    ofTexture first;
    first.allocate(w, h, GL_RGBA);
    first.loadData(rgba.data(), w, h);
    newest_ = 0;
    ofFbo& field = bufferPair.buffers[newest_];
    field.begin();
    ofPushStyle();
    ofDisableAlphaBlending();
    ofSetColor(255);
    first.draw(0, 0);
    ofPopStyle();
    field.end();
    setOutput(field);
}

void LifeEffect::update() {
    if (bufferPair.destination == nullptr) return;
    const ofFbo& current = bufferPair.buffers[newest_];
    ofFbo& next = bufferPair.buffers[1 - newest_];
    next.begin();
    program.begin();
    program.setUniformTexture("backbuffer", current.getTextureReference(), 0);
    program.setUniform2f("size", width, height);
    renderFrame(-1, -1);
    program.end();
    next.end();
    newest_ = 1 - newest_;
    setOutput(next);
}
