#include "ofxWater.h"

#include "ofxWaterPrograms.h"

namespace {

// Input framebuffers the passes use: the picture, the bounce map and the rendered picture.
constexpr int kPictureInput = 0;
constexpr int kBounceMapInput = 1;
constexpr int kRenderedInput = 2;
constexpr int kInputsUsed = 3;

// Until a picture is loaded the effect has neither the pair's storage nor its inputs;
// every operation that touches them waits for it.
bool hasFramebuffers(const ofxWater& water) {
    return water.inputCount >= kInputsUsed && water.bufferPair.source != nullptr;
}

// The simulation and copy passes write alpha exactly 1 over finite values, so blending
// them gives the source unchanged: it is off for them, and back as it was afterwards.
class BlendingOff {
public:
    BlendingOff() : wasOn(ofGetStyle().blendingMode == OF_BLENDMODE_ALPHA) {
        if (wasOn) ofDisableAlphaBlending();
    }
    ~BlendingOff() {
        if (wasOn) ofEnableAlphaBlending();
    }
    BlendingOff(const BlendingOff&) = delete;
    BlendingOff& operator=(const BlendingOff&) = delete;

private:
    const bool wasOn;
};

void build(ofShader& shader, const std::string& text) {
    shader.unload();
    shader.setupShaderFromSource(GL_FRAGMENT_SHADER, text);
    shader.linkProgram();
}

// The new height field from the current one (source) and the previous one (destination),
// both read at texel centres only.
void simulate(ofxWater& water) {
    ofFbo& bounceMap = water.inputBuffers[kBounceMapInput];
    const BlendingOff blendingOff;
    bounceMap.begin();
    water.program.begin();
    water.program.setUniformTexture("backbuffer",
                                    water.bufferPair.destination->getTextureReference(), 0);
    water.program.setUniformTexture("tex0", water.bufferPair.source->getTextureReference(), 1);
    water.program.setUniform1f("damping", water.damping);
    water.texelCentreReads.bind(0);
    water.texelCentreReads.bind(1);
    water.renderFrame(-1, -1);
    ofSampler::unbind(1);
    ofSampler::unbind(0);
    water.program.end();
    bounceMap.end();
}

// The previous field is no longer needed once the new one exists: the new one takes its
// place, and after the swap it is what the next step reads as current.
void keepNewField(ofxWater& water) {
    const BlendingOff blendingOff;
    water.bufferPair.destination->begin();
    water.inputBuffers[kBounceMapInput].draw(0, 0);
    water.bufferPair.destination->end();
}

// The picture (unit 0) is read between texels, displaced by the slopes, and keeps its
// linear filtering; the heights (unit 1) are read at texel centres.
void render(ofxWater& water) {
    ofFbo& rendered = water.inputBuffers[kRenderedInput];
    rendered.begin();
    ofClear(0, 0);
    water.renderProgram.begin();
    water.renderProgram.setUniformTexture(
        "tex0", water.inputBuffers[kPictureInput].getTextureReference(), 0);
    water.renderProgram.setUniformTexture(
        "tex1", water.inputBuffers[kBounceMapInput].getTextureReference(), 1);
    water.texelCentreReads.bind(1);
    water.renderFrame(-1, -1);
    ofSampler::unbind(1);
    water.renderProgram.end();
    rendered.end();
}

void drawIntoPictureInput(ofxWater& water, const ofImage& image) {
    ofFbo& picture = water.inputBuffers[kPictureInput];
    picture.begin();
    image.draw(0, 0);
    picture.end();
}

void observed(ofxWater& water, ofxWater::Pass pass, void (*step)(ofxWater&)) {
    if (water.passObserver) water.passObserver(pass, false);
    step(water);
    if (water.passObserver) water.passObserver(pass, true);
}

}  // namespace

ofxWater::ofxWater() {
    passCount = 1;
    internalFormat = GL_RGBA32F_ARB;
    // Set directly rather than through setCode: the inputs are fitted to it by the first
    // allocation, when the effect has a size.
    fragmentCode = ofxWaterSimulationText;
    build(program, fragmentCode);
    build(renderProgram, ofxWaterRenderText);
    texelCentreReads.allocate(GL_NEAREST);
}

// renderProgram goes first, then the effect object with its framebuffers and program.
ofxWater::~ofxWater() = default;

ofxWater& ofxWater::loadBackground(std::string path) {
    ofImage image;
    image.loadImage(path);
    const int pictureWidth = static_cast<int>(image.getWidth());
    const int pictureHeight = static_cast<int>(image.getHeight());
    allocate(pictureWidth, pictureHeight);
    if (!hasFramebuffers(*this)) return *this;
    // Drawn over what the input already holds, with the caller's colour and blending.
    drawIntoPictureInput(*this, image);
    return *this;
}

ofxWater& ofxWater::loadBackground(const ofImage& picture) {
    const int pictureWidth = static_cast<int>(picture.getWidth());
    const int pictureHeight = static_cast<int>(picture.getHeight());
    allocate(pictureWidth, pictureHeight);
    if (!hasFramebuffers(*this) || !picture.isAllocated()) return *this;
    for (int n = 0; n < inputCount; ++n) {
        initFbo(inputBuffers[n], pictureWidth, pictureHeight, internalFormat);
    }
    drawIntoPictureInput(*this, picture);
    return *this;
}

void ofxWater::begin() {
    if (!hasFramebuffers(*this)) return;
    ofPushStyle();
    ofPushMatrix();
    bufferPair.source->begin();
}

void ofxWater::end() {
    if (!hasFramebuffers(*this)) return;
    bufferPair.source->end();
    ofPopMatrix();
    ofPopStyle();
}

void ofxWater::update() {
    if (!hasFramebuffers(*this)) return;
    observed(*this, Pass::simulation, simulate);
    observed(*this, Pass::copy, keepNewField);
    observed(*this, Pass::render, render);
    setOutput(inputBuffers[kRenderedInput]);
    bufferPair.swap();
}

void ofxWater::draw(int x, int y, float w, float h) {
    if (!hasFramebuffers(*this)) return;
    const float drawnWidth = w == -1 ? width : w;
    const float drawnHeight = h == -1 ? height : h;
    inputBuffers[kRenderedInput].draw(static_cast<float>(x), static_cast<float>(y), drawnWidth,
                                      drawnHeight);
}
