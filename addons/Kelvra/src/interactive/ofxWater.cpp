#include "ofxWater.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ofxWaterPrograms.h"

namespace {

// Input framebuffers the passes use: the picture, the bounce map and the rendered picture.
constexpr int kPictureInput = 0;
constexpr int kBounceMapInput = 1;
constexpr int kRenderedInput = 2;
constexpr int kInputsUsed = 3;
// Where the field's roles can be: input 1, or one of the pair's framebuffers.
constexpr int kBounceMapPlace = 0;
// The graph's passes and the pictures they read.
constexpr int kSimulationPass = 0;
constexpr int kRenderPass = 1;
enum PictureRead { kPreviousFieldRead, kCurrentFieldRead, kPictureRead, kBounceMapRead };

// Until a picture is loaded the effect has neither the pair's storage nor its inputs;
// every operation that touches them waits for it.
bool hasFramebuffers(const ofxWater& water) {
    return water.inputCount >= kInputsUsed && water.bufferPair.source != nullptr;
}

// Copies of the picture and of a field write alpha exactly 1 over finite values, so
// blending them gives the source unchanged: it is off for them, and back as it was afterwards.
class BlendingOff {
public:
    BlendingOff() : wasOn_(ofGetStyle().blendingMode == OF_BLENDMODE_ALPHA) {
        if (wasOn_) ofDisableAlphaBlending();
    }
    ~BlendingOff() {
        if (wasOn_) ofEnableAlphaBlending();
    }
    BlendingOff(const BlendingOff&) = delete;
    BlendingOff& operator=(const BlendingOff&) = delete;

private:
    const bool wasOn_;
};

void build(ofShader& shader, const std::string& text) {
    shader.unload();
    shader.setupShaderFromSource(GL_FRAGMENT_SHADER, text);
    shader.linkProgram();
}

// Whether the picture drawn into input 0 leaves every alpha there exactly 1: it is drawn
// in an opaque colour, and it reaches the input opaque (composited over black where it has
// transparent pixels).
bool drawsOpaque() {
    return ofGetStyle().color.a == 255;
}

// Whether any pixel of the picture lets something show through.
bool hasTransparency(const ofImage& image) {
    const size_t bytes = static_cast<size_t>(image.getWidth()) * image.getHeight() * 4;
    const unsigned char* pixels = image.getPixels();
    for (size_t alpha = 3; alpha < bytes; alpha += 4) {
        if (pixels[alpha] != 255) return true;
    }
    return false;
}

// The picture as a viewer shows it, over black: each colour times its cover, rounded,
// and every pixel opaque. Composited here once, so that neither the render nor the
// window's draw blends it again.
void compositeOverBlack(const ofImage& image, ofImage& composited) {
    const int width = static_cast<int>(image.getWidth());
    const int height = static_cast<int>(image.getHeight());
    const unsigned char* pixels = image.getPixels();
    std::vector<unsigned char> opaque(pixels, pixels + static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < opaque.size(); i += 4) {
        const int cover = opaque[i + 3];
        for (size_t c = 0; c < 3; ++c) opaque[i + c] = (opaque[i + c] * cover + 127) / 255;
        opaque[i + 3] = 255;
    }
    composited.setFromPixels(std::move(opaque), width, height);
}

void drawIntoPictureInput(ofxWater& water, const ofImage& image) {
    ofFbo& picture = water.inputBuffers[kPictureInput];
    ofImage composited;
    // An opaque picture is drawn as it is, so its pixels stay exactly what they were.
    if (hasTransparency(image)) compositeOverBlack(image, composited);
    picture.begin();
    (composited.isAllocated() ? composited : image).draw(0, 0);
    picture.end();
}

KelvraParameter knobEntry(const char* name, KelvraParameterType type, float value, float low,
                          float high) {
    KelvraParameter parameter;
    parameter.name = name;
    parameter.type = type;
    parameter.value[0] = parameter.defaultValue[0] = value;
    parameter.hasRange = true;
    parameter.minimum[0] = low;
    parameter.maximum[0] = high;
    parameter.given = true;
    return parameter;
}

// The knobs and their ranges; each default is the water as it has always run.
void addKnobs(KelvraParameters& table, float damping) {
    using Type = KelvraParameterType;
    table.add(knobEntry("brushRadius", Type::Float, 5.f, 0.f, 64.f));
    table.add(knobEntry("brushGrey", Type::Int, 125.f, 0.f, 255.f));
    table.add(knobEntry("damping", Type::Float, damping, 0.f, 1.f));
    table.add(knobEntry("rainRate", Type::Float, 0.f, 0.f, 16.f));
    table.add(knobEntry("paused", Type::Bool, 0.f, 0.f, 1.f));
}

// The grey whose 8-bit value is nearest to a height in [0, 1].
int greyForHeight(float height) {
    const float clamped = height < 0.f ? 0.f : (height > 1.f ? 1.f : height);
    return static_cast<int>(clamped * 255.f + 0.5f);
}

// The layout's source rectangle of the texture scaled onto the whole input, over opaque
// black, unblended and in white, so the input holds the picture's own colours.
void drawPictureInput(ofxWater& water, const ofTexture& texture, const ofPictureLayout& layout) {
    if (layout.sourceWidth <= 0 || layout.sourceHeight <= 0) return;
    const double scaleX = layout.width / layout.sourceWidth;
    const double scaleY = layout.height / layout.sourceHeight;
    ofFbo& picture = water.inputBuffers[kPictureInput];
    const BlendingOff blendingOff;
    ofPushStyle();
    picture.begin();
    ofClear(0, 255);
    ofSetColor(255);
    texture.draw(static_cast<float>(-layout.sourceX * scaleX),
                 static_cast<float>(-layout.sourceY * scaleY),
                 static_cast<float>(texture.getWidth() * scaleX),
                 static_cast<float>(texture.getHeight() * scaleY));
    picture.end();
    ofPopStyle();
}

// A filled disc of an opaque grey into the current height field.
void paintDisc(ofxWater& water, float x, float y, float radius, int grey) {
    water.begin();
    ofFill();
    ofSetColor(ofColor(static_cast<float>(grey)), 255);
    ofEllipse(x, y, 2.f * radius, 2.f * radius);
    water.end();
}

// A height read, always at a texel centre, where nearest filtering gives what linear
// filtering gives, only sooner; the framebuffers keep linear filtering for every other reader.
KelvraPassInput heightRead(const char* uniform, int picture) {
    KelvraPassInput input;
    input.uniform = uniform;
    input.picture = picture;
    input.sampling.minifying = input.sampling.magnifying = GL_NEAREST;
    return input;
}

// The new height field from the current and the previous one into input 1 (the bounce
// map): every texel, alpha exactly 1.
KelvraPass simulationPass() {
    KelvraPass pass;
    pass.name = "simulation";
    pass.overwrites = true;
    pass.inputs = {heightRead("backbuffer", kPreviousFieldRead),
                   heightRead("tex0", kCurrentFieldRead)};
    return pass;
}

// The picture, read between texels, displaced by the slopes, keeps its linear filtering.
// A field of the picture's size is read at texel centres; a smaller one between its texels,
// at each picture texel's place scaled to the field, through the framebuffer's own linear
// filtering.
KelvraPass renderPass(bool fieldReduced) {
    KelvraPass pass;
    pass.name = "render";
    KelvraPassInput picture;
    picture.uniform = "tex0";
    picture.picture = kPictureRead;
    KelvraPassInput heights = heightRead("tex1", kBounceMapRead);
    if (fieldReduced) heights.sampling = ofSamplerSettings();
    pass.inputs = {picture, heights};
    return pass;
}

}  // namespace

ofxWater::ofxWater() {
    passCount = 1;
    internalFormat = GL_RGBA32F;
    // Set directly rather than through setCode: the inputs are fitted to it by the first
    // allocation, when the effect has a size.
    fragmentCode = ofxWaterSimulationText;
    build(program, fragmentCode);
    build(renderProgram, ofxWaterRenderText);
    addKnobs(parameters_, damping);
    appliedChanges_ = parameters_.changeCount();
    setUpPasses();
}

// Blending and colour as the application has them, except where a pass overwrites.
void ofxWater::setUpPasses() {
    graph_.setStyle(KelvraPassStyle::application);
    graph_.setPassUniforms([this](const ofShader& shader, int pass, float, float) {
        if (pass == kSimulationPass) {
            shader.setUniform1f("damping", damping);
        } else if (isFieldReduced()) {
            shader.setUniform2f("fieldScale", getFieldWidth() / width, getFieldHeight() / height);
        }
    });
    // Through the effect's quad, the picture's texel (0, 0) at the origin of the target.
    graph_.setPassDraw([this](int pass, float, float) {
        if (pass == kSimulationPass) {
            renderFrame(static_cast<float>(getFieldWidth()), static_cast<float>(getFieldHeight()));
        } else {
            renderFrame(-1, -1);
        }
    });
    graph_.setPassObserver([this](int pass, bool finished) {
        if (passObserver) {
            passObserver(pass == kSimulationPass ? Pass::simulation : Pass::render, finished);
        }
    });
}

// On the effect's own framebuffers and programs, once they are sized: the simulation writes
// input 1, the render input 2.
void ofxWater::lendPasses() {
    const bool reduced = isFieldReduced();
    std::vector<KelvraLentPass> lent(2);
    lent[kSimulationPass].pass = simulationPass();
    lent[kSimulationPass].program = &program;
    lent[kSimulationPass].target = &inputBuffers[kBounceMapInput];
    lent[kRenderPass].pass = renderPass(reduced);
    lent[kRenderPass].program = reduced ? &scaledRenderProgram : &renderProgram;
    lent[kRenderPass].target = &inputBuffers[kRenderedInput];
    graph_.setLentPasses(std::move(lent));
    // The fields the simulation reads are pointed at before each step.
    graph_.setPictures({nullptr, nullptr, &inputBuffers[kPictureInput].getTextureReference(),
                        &inputBuffers[kBounceMapInput].getTextureReference()});
}

// One pass of the graph alone. Over an opaque picture every rendered alpha is exactly 1,
// so where the render covers its framebuffer the clear and the blending change no value.
void ofxWater::runPass(int pass) {
    if (pass == kRenderPass) {
        const ofFbo& rendered = inputBuffers[kRenderedInput];
        graph_.setOverwrites(kRenderPass, pictureOpaque_ && rendered.getWidth() == width &&
                                              rendered.getHeight() == height);
    }
    graph_.setRuns(kSimulationPass, pass == kSimulationPass ? 1 : 0);
    graph_.setRuns(kRenderPass, pass == kRenderPass ? 1 : 0);
    graph_.update();
}

// renderProgram goes first, then the effect object with its framebuffers and program.
ofxWater::~ofxWater() = default;

ofxWater& ofxWater::loadBackground(std::string path) {
    pictureOpaque_ = false;
    ofImage image;
    image.loadImage(path);
    const int pictureWidth = static_cast<int>(image.getWidth());
    const int pictureHeight = static_cast<int>(image.getHeight());
    allocate(pictureWidth, pictureHeight);
    if (!hasFramebuffers(*this)) return *this;
    sizeField();
    // Drawn over what the input already holds, with the caller's colour and blending.
    pictureOpaque_ = drawsOpaque();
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
    sizeField();
    pictureOpaque_ = drawsOpaque();
    drawIntoPictureInput(*this, picture);
    return *this;
}

ofxWater& ofxWater::loadBackground(const ofTexture& picture, const ofPictureLayout& layout) {
    pictureOpaque_ = false;
    allocate(layout.width, layout.height);
    if (!hasFramebuffers(*this) || !picture.isAllocated()) return *this;
    for (int n = 0; n < inputCount; ++n) {
        initFbo(inputBuffers[n], layout.width, layout.height, internalFormat);
    }
    sizeField();
    drawPictureInput(*this, picture, layout);
    return *this;
}

void ofxWater::updatePicture(const ofTexture& picture, const ofPictureLayout& layout) {
    pictureOpaque_ = false;
    if (!hasFramebuffers(*this) || !picture.isAllocated()) return;
    drawPictureInput(*this, picture, layout);
}

void ofxWater::begin() {
    if (!hasFramebuffers(*this)) return;
    ofPushStyle();
    ofPushMatrix();
    // A still surface keeps showing the field it stopped at, so painting while paused goes
    // into a field of its own.
    if (isPaused() && currentPlace_ == kBounceMapPlace) keepBounceMapApart();
    getCurrentField().begin();
    if (isFieldReduced()) ofScale(getFieldWidth() / width, getFieldHeight() / height);
}

void ofxWater::end() {
    if (!hasFramebuffers(*this)) return;
    getCurrentField().end();
    ofPopMatrix();
    ofPopStyle();
}

void ofxWater::update() {
    if (parameters_.changeCount() != appliedChanges_) {
        appliedChanges_ = parameters_.changeCount();
        damping = knob("damping");
    }
    if (!hasFramebuffers(*this)) return;
    if (!isPaused()) {
        rain();
        step();
    }
    if (rendersOnDraw_) return;
    runPass(kRenderPass);
    setOutput(inputBuffers[kRenderedInput]);
}

void ofxWater::drop(float x, float y, float radius, float strength) {
    if (!hasFramebuffers(*this)) return;
    paintDisc(*this, x, y, radius, greyForHeight(strength));
}

float ofxWater::knob(const char* name) const {
    return parameters_.find(name)->value[0];
}

// Clamped into the knob's range first, so only a value that is not a number is refused.
void ofxWater::setKnob(const char* name, float value) {
    const KelvraParameter& parameter = *parameters_.find(name);
    const float inRange = std::clamp(value, parameter.minimum[0], parameter.maximum[0]);
    std::string reason;
    if (!parameters_.set(name, {inRange}, reason)) ofLog(OF_LOG_WARNING, "ofxWater: " + reason);
}

void ofxWater::setBrush(float radius, int grey) {
    setKnob("brushRadius", radius);
    setKnob("brushGrey", static_cast<float>(std::clamp(grey, 0, 255)));
}

float ofxWater::getBrushRadius() const {
    return knob("brushRadius");
}

int ofxWater::getBrushGrey() const {
    return static_cast<int>(knob("brushGrey"));
}

void ofxWater::brush(float x, float y) {
    paintDisc(*this, x, y, getBrushRadius(), getBrushGrey());
}

void ofxWater::setDamping(float newDamping) {
    setKnob("damping", newDamping);
    damping = knob("damping");
}

void ofxWater::setRain(float dropsPerUpdate, uint32_t seed) {
    setKnob("rainRate", dropsPerUpdate);
    rainSeed_ = seed;
    rainOwed_ = 0.f;
    rainPlaces_.seed(seed);
}

float ofxWater::getRainRate() const {
    return knob("rainRate");
}

void ofxWater::pause(bool paused) {
    setKnob("paused", paused ? 1.f : 0.f);
}

bool ofxWater::isPaused() const {
    return knob("paused") != 0.f;
}

// Places are whole pixels taken from the generator's raw numbers, which the standard
// fixes for a seed, so every library rains alike.
void ofxWater::rain() {
    const float rate = getRainRate();
    if (rate <= 0.f) return;
    rainOwed_ += rate;
    const uint32_t columns = static_cast<uint32_t>(width), rows = static_cast<uint32_t>(height);
    // A water whose picture did not load is 0 x 0: there is nowhere for a drop to fall.
    if (columns == 0 || rows == 0) return;
    const float radius = getBrushRadius();
    const int grey = getBrushGrey();
    while (rainOwed_ >= 1.f) {
        rainOwed_ -= 1.f;
        const float x = static_cast<float>(rainPlaces_() % columns);
        const float y = static_cast<float>(rainPlaces_() % rows);
        paintDisc(*this, x, y, radius, grey);
    }
}

void ofxWater::restart() {
    rainOwed_ = 0.f;
    rainPlaces_.seed(rainSeed_);
    if (!hasFramebuffers(*this)) return;
    bufferPair.clear(255);
    startRoles();
    for (int input : {kBounceMapInput, kRenderedInput}) {
        inputBuffers[input].begin();
        ofClear(0, 255);
        inputBuffers[input].end();
    }
}

bool ofxWater::isReady() const {
    if (width <= 0 || !hasFramebuffers(*this) || !bufferPair.destination ||
        !bufferPair.source->isAllocated() || !bufferPair.destination->isAllocated()) {
        return false;
    }
    for (int n = 0; n < inputCount; ++n) {
        if (!inputBuffers[n].isAllocated()) return false;
    }
    return true;
}

int ofxWater::getFieldWidth() const {
    return bufferPair.source == nullptr ? 0 : static_cast<int>(bufferPair.source->getWidth());
}

int ofxWater::getFieldHeight() const {
    return bufferPair.source == nullptr ? 0 : static_cast<int>(bufferPair.source->getHeight());
}

bool ofxWater::isFieldReduced() const {
    return getFieldWidth() != static_cast<int>(width) ||
           getFieldHeight() != static_cast<int>(height);
}

// Right after the effect is sized to its picture, with the pair at the picture's size: a
// smaller field takes the pair and input 1 down to its own size. At the picture's own
// size nothing changes.
void ofxWater::sizeField() {
    int fieldWidth = 0, fieldHeight = 0;
    resolution.fieldSize(static_cast<int>(width), static_cast<int>(height), fieldWidth,
                         fieldHeight);
    if (fieldWidth == static_cast<int>(width) && fieldHeight == static_cast<int>(height)) return;
    bufferPair.allocate(fieldWidth, fieldHeight, internalFormat, 1.0f);
    initFbo(inputBuffers[kBounceMapInput], fieldWidth, fieldHeight, internalFormat);
    if (!scaledRenderProgram.isLoaded()) build(scaledRenderProgram, ofxWaterScaledRenderText);
    lendPasses();
}

void ofxWater::begin(int n) {
    if (n == kPictureInput) pictureOpaque_ = false;
    KelvraObject::begin(n);
}

void ofxWater::setTexture(ofTexture& texture, int n) {
    if (n == kPictureInput) pictureOpaque_ = false;
    KelvraObject::setTexture(texture, n);
}

bool ofxWater::isPictureOpaque() const {
    return pictureOpaque_;
}

// Over an opaque picture every rendered alpha is exactly 1, and drawn in an opaque colour
// alpha blending gives the source unchanged: it is left out there.
void ofxWater::draw(int x, int y, float w, float h) {
    if (!hasFramebuffers(*this)) return;
    const float drawnWidth = w == -1 ? width : w;
    const float drawnHeight = h == -1 ? height : h;
    if (rendersOnDraw_) {
        if (drawsRenderUnchanged(drawnWidth, drawnHeight)) {
            graph_.drawPass(kRenderPass, static_cast<float>(x), static_cast<float>(y));
            return;
        }
        // The render sets its own colour; the draw takes the caller's.
        ofPushStyle();
        runPass(kRenderPass);
        ofPopStyle();
        setOutput(inputBuffers[kRenderedInput]);
    }
    if (pictureOpaque_ && ofGetStyle().color.a == 255) {
        const BlendingOff blendingOff;
        inputBuffers[kRenderedInput].draw(static_cast<float>(x), static_cast<float>(y), drawnWidth,
                                          drawnHeight);
        return;
    }
    inputBuffers[kRenderedInput].draw(static_cast<float>(x), static_cast<float>(y), drawnWidth,
                                      drawnHeight);
}

// Drawn 1:1 in opaque white, the rendered texture's texels reach the target as they are,
// and over an opaque picture unblended: rendering there directly gives the same values.
bool ofxWater::drawsRenderUnchanged(float drawnWidth, float drawnHeight) const {
    const ofColor& colour = ofGetStyle().color;
    return pictureOpaque_ && drawnWidth == width && drawnHeight == height && colour.r == 255 &&
           colour.g == 255 && colour.b == 255 && colour.a == 255;
}

void ofxWater::setRenderOnDraw(bool onDraw) {
    rendersOnDraw_ = onDraw;
}

bool ofxWater::rendersOnDraw() const {
    return rendersOnDraw_;
}

void ofxWater::allocate(int newWidth, int newHeight) {
    KelvraObject::allocate(newWidth, newHeight);
    startRoles();
    if (hasFramebuffers(*this)) lendPasses();
}

// Place 0 is input 1, places 1 and 2 are the pair's framebuffers.
ofFbo& ofxWater::fieldFramebuffer(int place) {
    return place == kBounceMapPlace ? inputBuffers[kBounceMapInput] : bufferPair.buffers[place - 1];
}

ofFbo& ofxWater::getCurrentField() {
    return fieldFramebuffer(currentPlace_);
}

ofFbo& ofxWater::getPreviousField() {
    return fieldFramebuffer(previousPlace_);
}

// As right after allocating: the pair's source current, its destination previous, and
// the first step still to come.
void ofxWater::startRoles() {
    currentPlace_ = 1;
    previousPlace_ = 2;
    stepped_ = false;
}

int ofxWater::sparePlace() const {
    return 3 - currentPlace_ - previousPlace_;
}

// The step writes input 1: a field still needed there is exchanged with the spare one
// first, framebuffers rather than pixels. Afterwards the new field in input 1 is current
// and the one it was stepped from previous, except after the first step since the water
// started, which keeps the field it read as current and takes the new one as previous:
// the order the water has always stepped in, which every picture it draws depends on.
void ofxWater::step() {
    if (currentPlace_ == kBounceMapPlace || previousPlace_ == kBounceMapPlace) {
        const int spare = sparePlace();
        std::swap(fieldFramebuffer(kBounceMapPlace), fieldFramebuffer(spare));
        (currentPlace_ == kBounceMapPlace ? currentPlace_ : previousPlace_) = spare;
    }
    graph_.setPicture(kPreviousFieldRead, &getPreviousField().getTextureReference());
    graph_.setPicture(kCurrentFieldRead, &getCurrentField().getTextureReference());
    runPass(kSimulationPass);
    if (!stepped_) {
        previousPlace_ = kBounceMapPlace;
        stepped_ = true;
        return;
    }
    previousPlace_ = currentPlace_;
    currentPlace_ = kBounceMapPlace;
}

// The bounce map's heights go on into a spare framebuffer, exactly, which becomes the
// current field; input 1 keeps them unpainted for the render.
void ofxWater::keepBounceMapApart() {
    const int spare = sparePlace();
    ofFbo& field = fieldFramebuffer(spare);
    const BlendingOff blendingOff;
    ofPushStyle();
    ofSetColor(255);
    field.begin();
    inputBuffers[kBounceMapInput].draw(0, 0);
    field.end();
    ofPopStyle();
    currentPlace_ = spare;
}
