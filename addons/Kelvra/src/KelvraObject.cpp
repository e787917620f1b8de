#include "KelvraObject.h"

#include <utility>

#include "KelvraDefaultProgram.h"
#include "ofInputState.h"
#include "ofQuad.h"
#include "ofTime.h"

namespace {

constexpr int kLargestInputCount = 10;

// Fixed tables so that neither counting the inputs nor a pass ever builds a string.
constexpr const char* kInputTextureNames[kLargestInputCount] = {
    "tex0", "tex1", "tex2", "tex3", "tex4", "tex5", "tex6", "tex7", "tex8", "tex9"};
constexpr const char* kInputSizeNames[kLargestInputCount] = {
    "size0", "size1", "size2", "size3", "size4", "size5", "size6", "size7", "size8", "size9"};

constexpr int kBuiltGray = 255;
constexpr int kFailedGray = 150;

// The consecutive names tex0, tex1, ... present anywhere in the text, as plain
// substrings: a gap ends the count, and a name inside a longer word counts.
int countInputNames(const std::string& text) {
    int count = 0;
    while (count < kLargestInputCount &&
           text.find(kInputTextureNames[count]) != std::string::npos) {
        ++count;
    }
    return count;
}

// Builds the text into a program of its own, so the effect's running program is untouched
// either way, keeping the kit's messages about it while they flow on as usual.
KelvraBuild buildInto(ofShader& trial, const std::string& text) {
    KelvraBuild build;
    std::string& log = build.log;
    const ofScopedLogSink watch([&watch, &log](ofLogLevel level, const std::string& message) {
        watch.passOn(level, message);
        log += message + "\n";
    });
    trial.setupShaderFromSource(GL_FRAGMENT_SHADER, text);
    build.compiled = trial.linkProgram();
    build.linked = trial.isLoaded();
    return build;
}

}  // namespace

KelvraObject::KelvraObject() : fragmentCode(kelvraDefaultProgram) {
    KelvraPass pass;
    pass.name = "output";
    passes_.setLentPass(std::move(pass), bufferPair, program, KelvraPairStep::counted);
    passes_.setStyle(KelvraPassStyle::application);
    passes_.setPassUniforms([this](const ofShader&, int, float, float) {
        setPassUniforms(ofGetElapsedTimef());
        setOutput(*bufferPair.destination);
    });
    // Through its slot, so a derived effect's quad is the one every pass draws.
    passes_.setPassDraw([this](int, float, float) { renderFrame(-1, -1); });
}

// Members go in reverse declaration order by themselves (text, program, then the pair
// with its second framebuffer before its first). Only the inputs must go first, ahead
// of all of them; delete[] destroys the array's elements last to first.
KelvraObject::~KelvraObject() {
    inputBuffers.reset();
}

void KelvraObject::allocate(int newWidth, int newHeight, int newInternalFormat) {
    internalFormat = newInternalFormat;
    allocate(newWidth, newHeight);
}

void KelvraObject::allocate(int newWidth, int newHeight) {
    width = static_cast<float>(newWidth);
    height = static_cast<float>(newHeight);
    bufferPair.allocate(newWidth, newHeight, internalFormat, 1.0f);
    outputPlace_ = kNoOutputYet;
    compileCode();
}

void KelvraObject::set(const ofRectangle& rectangle) {
    ofRectangle::set(rectangle);
    allocate(static_cast<int>(width), static_cast<int>(height));
}

bool KelvraObject::setCode(std::string text) {
    const KelvraBuild build = buildCode(std::move(text));
    return build.taken && build.compiled;
}

KelvraBuild KelvraObject::buildCode(std::string text, KelvraTake take) {
    if (text == fragmentCode) return {};
    ofShader trial;
    KelvraBuild build = buildInto(trial, text);
    build.taken = take == KelvraTake::linkedText ? build.linked : build.compiled;
    if (!build.taken) {
        if (take == KelvraTake::compiledText) compiled = false;
        return build;
    }
    fragmentCode = std::move(text);
    trialProgram_ = std::move(trial);
    trialCompiled_ = build.compiled;
    trialPending_ = true;
    // Through its slot, as setCode always has; the base version takes the trial program.
    build.compiled = compileCode();
    build.linked = program.isLoaded();
    trialPending_ = false;
    trialProgram_.unload();
    return build;
}

bool KelvraObject::compileCode() {
    const int count = countInputNames(fragmentCode);
    if (count != inputCount) {
        inputBuffers.reset();
        inputCount = count;
        if (count > 0) {
            // Only allocate() gives the pair its storage, so without it the effect has
            // never been sized.
            if (bufferPair.destination == nullptr) {
                ofLog(OF_LOG_WARNING,
                      "KelvraObject: inputs created before allocate() take the window's size; "
                      "allocate the effect before setCode()");
            }
            inputBuffers = std::make_unique<ofFbo[]>(count);
            for (int j = 0; j < count; ++j) {
                initFbo(inputBuffers[j], static_cast<int>(width), static_cast<int>(height),
                        internalFormat);
            }
        }
    }
    program.unload();
    if (trialPending_) {
        program = std::move(trialProgram_);
        compiled = trialCompiled_;
        trialPending_ = false;
    } else {
        program.setupShaderFromSource(GL_FRAGMENT_SHADER, fragmentCode);
        compiled = program.linkProgram();
    }
    return compiled;
}

void KelvraObject::setTexture(ofTexture& texture, int n) {
    if (n < 0 || n >= inputCount) return;
    ofFbo& input = inputBuffers[n];
    input.begin();
    ofClear(0, 255);
    ofSetColor(255);
    texture.draw(0, 0);
    input.end();
}

void KelvraObject::begin(int n) {
    if (n < 0 || n >= inputCount) return;
    ofPushStyle();
    ofPushMatrix();
    inputBuffers[n].begin();
    ofClear(0, 255);
}

void KelvraObject::end(int n) {
    if (n < 0 || n >= inputCount) return;
    inputBuffers[n].end();
    ofPopMatrix();
    ofPopStyle();
}

void KelvraObject::update() {
    if (bufferPair.destination == nullptr) {
        reportUpdateWithoutSize();
        return;
    }
    passes_.setRuns(0, passCount);
    passes_.update();
}

// Once per effect: an app that updates every frame before it sizes the effect would
// otherwise fill the log.
void KelvraObject::reportUpdateWithoutSize() {
    if (updateWithoutSizeReported_) return;
    updateWithoutSizeReported_ = true;
    ofLog(OF_LOG_WARNING,
          "KelvraObject: update() before allocate() does nothing; the effect has no size yet");
}

void KelvraObject::setPassUniforms(float time) {
    program.setUniformTexture("backbuffer", bufferPair.source->getTextureReference(), 0);
    for (int j = 0; j < inputCount; ++j) {
        const ofFbo& input = inputBuffers[j];
        program.setUniformTexture(kInputTextureNames[j], input.getTextureReference(), j + 1);
        program.setUniform2f(kInputSizeNames[j], input.getWidth(), input.getHeight());
    }
    program.setUniform1f("time", time);
    program.setUniform2f("size", width, height);
    program.setUniform2f("resolution", width, height);
    program.setUniform2f("mouse", ofGetMouseX() / width, ofGetMouseY() / height);
}

void KelvraObject::initFbo(ofFbo& fbo, int fboWidth, int fboHeight, int fboInternalFormat) {
    fbo.allocate(fboWidth, fboHeight, fboInternalFormat, 0);
    fbo.begin();
    ofClear(0, 255);
    fbo.end();
}

void KelvraObject::renderFrame(float quadWidth, float quadHeight) {
    const float w = quadWidth == -1 ? width : quadWidth;
    const float h = quadHeight == -1 ? height : quadHeight;
    ofSetColor(ofColor(compiled ? kBuiltGray : kFailedGray), 255);
    ofDrawTexturedQuad(0, 0, w, h, 0, 0, w, h);
}

const ofTexture& KelvraObject::getInputTexture(int n) const {
    // An index the effect does not have gets a texture without storage: drawing it
    // draws nothing and binding it binds no storage. Every effect shares it, which is
    // why it is only ever handed out const.
    static const ofTexture noInput;
    if (n < 0 || n >= inputCount) return noInput;
    return inputBuffers[n].getTextureReference();
}

ofTexture& KelvraObject::getOutputTexture() {
    const ofFbo* output = outputFramebuffer();
    if (output == nullptr) return noOutput_;
    // The framebuffer is this effect's own, and the effect is not const here.
    return const_cast<ofFbo*>(output)->getTextureReference();
}

void KelvraObject::draw(float x, float y) const {
    draw(x, y, width, height);
}

void KelvraObject::draw(float x, float y, float w, float h) const {
    const ofFbo* output = outputFramebuffer();
    if (output != nullptr) output->draw(x, y, w, h);
}

void KelvraObject::setOutput(const ofFbo& framebuffer) {
    for (int b = 0; b < 2; ++b) {
        if (&framebuffer == &bufferPair.buffers[b]) outputPlace_ = b;
    }
    for (int j = 0; j < inputCount; ++j) {
        if (&framebuffer == &inputBuffers[j]) outputPlace_ = 2 + j;
    }
}

const ofFbo* KelvraObject::outputFramebuffer() const {
    if (outputPlace_ == kNoOutputYet) return bufferPair.destination;
    if (outputPlace_ < 2) return &bufferPair.buffers[outputPlace_];
    const int input = outputPlace_ - 2;
    return input < inputCount ? &inputBuffers[input] : bufferPair.destination;
}
