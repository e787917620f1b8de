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
    KelvraPass life;
    life.name = "life";
    life.text = lifeProgram;
    life.internalFormat = GL_RGBA;
    KelvraPassInput backbuffer;
    backbuffer.uniform = "backbuffer";
    backbuffer.source = KelvraPassInput::Source::Buffer;
    backbuffer.buffer = life.name;  // its own: the pass is persistent
    life.inputs.push_back(backbuffer);
    field_.setPasses({life});
    field_.setPassUniforms([](const ofShader& program, int, float width, float height) {
        program.setUniform2f("size", width, height);
    });
}

void LifeEffect::allocate(int width, int height) {
    width_ = width;
    height_ = height;
    field_.allocate(width, height);
}

void LifeEffect::seed(const std::vector<unsigned char>& cells) {
    if (width_ == 0 || cells.size() != static_cast<size_t>(width_) * height_) return;
    std::vector<unsigned char> rgba(cells.size() * 4);
    for (size_t i = 0; i < cells.size(); ++i) {
        const unsigned char level = cells[i] != 0 ? 255 : 0;
        rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = level;
        rgba[4 * i + 3] = 255;
    }
    ofTexture first;
    first.allocate(width_, height_, GL_RGBA);
    first.loadData(rgba.data(), width_, height_);
    field_.drawInto("life", [&first] {
        ofPushStyle();
        ofDisableAlphaBlending();
        ofSetColor(255);
        first.draw(0, 0);
        ofPopStyle();
    });
}

void LifeEffect::draw(float x, float y) const {
    field_.draw(x, y, static_cast<float>(width_), static_cast<float>(height_));
}
