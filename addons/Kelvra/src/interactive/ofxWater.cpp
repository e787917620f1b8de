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

// The grey whose 8-bit value is nearest to a height in [0, 1].
int greyForHeight(float height) {
    const float clamped = height < 0.f ? 0.f : (height > 1.f ? 1.f : height);
    return static_cast<int>(clamped * 255.f + 0.5f);
}

// A filled disc of an opaque grey into the current height field.
void paintDisc(ofxWater& water, float x, float y, float radius, int grey) {
    water.begin();
    ofFill();
    ofSetColor(ofColor(static_cast<float>(grey)), 255);
    ofEllipse(x, y, 2.f * radius, 2.f * radius);
    water.end();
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
    if (paused_) {
        observed(*this, Pass::render, render);
        setOutput(inputBuffers[kRenderedInput]);
        return;
    }
    rain();
    observed(*this, Pass::simulation, simulate);
    observed(*this, Pass::copy, keepNewField);
    observed(*this, Pass::render, render);
    setOutput(inputBuffers[kRenderedInput]);
    bufferPair.swap();
}

void ofxWater::drop(float x, float y, float radius, float strength) {
    if (!hasFramebuffers(*this)) return;
    paintDisc(*this, x, y, radius, greyForHeight(strength));
}

void ofxWater::setBrush(float radius, int grey) {
    brushRadius_ = radius;
    brushGrey_ = grey < 0 ? 0 : (grey > 255 ? 255 : grey);
}

void ofxWater::brush(float x, float y) {
    paintDisc(*this, x, y, brushRadius_, brushGrey_);
}

void ofxWater::setRain(float dropsPerUpdate, uint32_t seed) {
    rainRate_ = dropsPerUpdate > 0.f ? dropsPerUpdate : 0.f;
    rainSeed_ = seed;
    rainOwed_ = 0.f;
    rainPlaces_.seed(seed);
}

// Places are whole pixels taken from the generator's raw numbers, which the standard
// fixes for a seed, so every library rains alike.
void ofxWater::rain() {
    if (rainRate_ <= 0.f) return;
    rainOwed_ += rainRate_;
    const uint32_t columns = static_cast<uint32_t>(width), rows = static_cast<uint32_t>(height);
    while (rainOwed_ >= 1.f) {
        rainOwed_ -= 1.f;
        const float x = static_cast<float>(rainPlaces_() % columns);
        const float y = static_cast<float>(rainPlaces_() % rows);
        paintDisc(*this, x, y, brushRadius_, brushGrey_);
    }
}

void ofxWater::restart() {
    setRain(rainRate_, rainSeed_);
    if (!hasFramebuffers(*this)) return;
    bufferPair.clear(255);
    bufferPair.swapCount = 0;
    bufferPair.swap();
    bufferPair.swapCount = 0;
    for (int input : {kBounceMapInput, kRenderedInput}) {
        inputBuffers[input].begin();
        ofClear(0, 255);
        inputBuffers[input].end();
    }
}

void ofxWater::draw(int x, int y, float w, float h) {
    if (!hasFramebuffers(*this)) return;
    const float drawnWidth = w == -1 ? width : w;
    const float drawnHeight = h == -1 ? height : h;
    inputBuffers[kRenderedInput].draw(static_cast<float>(x), static_cast<float>(y), drawnWidth,
                                      drawnHeight);
}
