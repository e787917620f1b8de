#include "RawGlWater.h"

#include <string>
#include <utility>

#include "GlRunCheck.h"
#include "ofGLDebug.h"
#include "ofxWaterPrograms.h"

namespace {

int powerOfTwoFrom(int side) {
    int power = 1;
    while (power < side) power *= 2;
    return power;
}

int largestPowerOfTwoIn(int side) {
    int power = 1;
    while (power * 2 <= side) power *= 2;
    return power;
}

// A tile whose texture coordinates are its positions.
void tile(int x, int y, int w, int h) {
    const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    const float x1 = static_cast<float>(x + w), y1 = static_cast<float>(y + h);
    glTexCoord2f(x0, y0);
    glVertex2f(x0, y0);
    glTexCoord2f(x1, y0);
    glVertex2f(x1, y0);
    glTexCoord2f(x1, y1);
    glVertex2f(x1, y1);
    glTexCoord2f(x0, y1);
    glVertex2f(x0, y1);
}

}  // namespace

RawGlWater::RawGlWater(int w, int h) : width_(w), height_(h) {
    if (!context_.create(failure_)) return;
    failure_ = sizeRefusal({width_, height_}, currentGlLimits());
    if (!failure_.empty() || !createTargets() || !buildPrograms()) return;
    setUpState();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) failure_ = "raw GL: " + ofGLErrorName(error) + " during set-up";
}

// The GL names go while the context is current; the context goes after them.
RawGlWater::~RawGlWater() {
    if (!context_.isCreated()) return;
    for (Target* target : {&pair_[0], &pair_[1], &picture_, &bounceMap_, &rendered_}) {
        glDeleteFramebuffers(1, &target->framebuffer);
        glDeleteTextures(1, &target->texture);
    }
    glDeleteProgram(simulation_);
    glDeleteProgram(refraction_);
}

// The picture and the render keep linear filtering: the render reads the picture between
// texels.
bool RawGlWater::createTargets() {
    for (Target* field : {&pair_[0], &pair_[1], &bounceMap_}) {
        if (!createTarget(*field, GL_NEAREST)) return false;
    }
    return createTarget(picture_, GL_LINEAR) && createTarget(rendered_, GL_LINEAR);
}

// Opaque black, as the effect clears every framebuffer it creates.
bool RawGlWater::createTarget(Target& target, GLenum filter) {
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_RECTANGLE, target.texture);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA32F, width_, height_, 0, GL_RGBA, GL_FLOAT,
                 nullptr);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE,
                           target.texture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        failure_ = "raw GL: a " + std::to_string(width_) + "x" + std::to_string(height_) +
                   " float framebuffer is incomplete (" + ofFramebufferStatusName(status) + ")";
        return false;
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

bool RawGlWater::buildPrograms() {
    simulation_ = buildProgram(ofxWaterSimulationText);
    refraction_ = buildProgram(ofxWaterRenderText);
    if (simulation_ == 0 || refraction_ == 0) {
        failure_ = "raw GL: a water program did not build";
        return false;
    }
    backbufferAt_ = glGetUniformLocation(simulation_, "backbuffer");
    currentAt_ = glGetUniformLocation(simulation_, "tex0");
    dampingAt_ = glGetUniformLocation(simulation_, "damping");
    pictureAt_ = glGetUniformLocation(refraction_, "tex0");
    bounceAt_ = glGetUniformLocation(refraction_, "tex1");
    return true;
}

// The viewport is widened to powers of two, so that the projection's divisions are exact
// and whole-pixel vertices land on whole pixels; the framebuffers clip the rest.
void RawGlWater::setUpState() {
    const int viewportWidth = powerOfTwoFrom(width_), viewportHeight = powerOfTwoFrom(height_);
    glViewport(0, 0, viewportWidth, viewportHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, viewportWidth, 0, viewportHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
}

GLuint RawGlWater::buildProgram(const char* text) {
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    glDeleteShader(shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) return program;
    glDeleteProgram(program);
    return 0;
}

void RawGlWater::bind(const Target& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
}

void RawGlWater::drawQuad() {
    glBegin(GL_QUADS);
    for (int y = 0; y < height_;) {
        const int h = largestPowerOfTwoIn(height_ - y);
        for (int x = 0; x < width_;) {
            const int w = largestPowerOfTwoIn(width_ - x);
            tile(x, y, w, h);
            x += w;
        }
        y += h;
    }
    glEnd();
}

void RawGlWater::simulate() {
    bind(bounceMap_);
    glUseProgram(simulation_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_RECTANGLE, destination_->texture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_RECTANGLE, source_->texture);
    glUniform1i(backbufferAt_, 0);
    glUniform1i(currentAt_, 1);
    glUniform1f(dampingAt_, 0.995f);
    drawQuad();
}

void RawGlWater::copyNewField() {
    bind(*destination_);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_RECTANGLE, bounceMap_.texture);
    glEnable(GL_TEXTURE_RECTANGLE);
    drawQuad();
    glDisable(GL_TEXTURE_RECTANGLE);
}

void RawGlWater::render() {
    bind(rendered_);
    // The render pass starts from transparent black, as the effect's does.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(refraction_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_RECTANGLE, picture_.texture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_RECTANGLE, bounceMap_.texture);
    glUniform1i(pictureAt_, 0);
    glUniform1i(bounceAt_, 1);
    drawQuad();
    glUseProgram(0);
}

void RawGlWater::update() {
    simulate();
    copyNewField();
    render();
    if (swapped_) std::swap(source_, destination_);
    swapped_ = true;
}

RawGlWater::Target& RawGlWater::target(Texture texture) {
    switch (texture) {
        case Texture::current:
            return *source_;
        case Texture::previous:
            return *destination_;
        case Texture::picture:
            return picture_;
        case Texture::bounceMap:
            return bounceMap_;
        case Texture::rendered:
            break;
    }
    return rendered_;
}

void RawGlWater::write(Texture texture, const std::vector<float>& texels) {
    glBindTexture(GL_TEXTURE_RECTANGLE, target(texture).texture);
    glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, width_, height_, GL_RGBA, GL_FLOAT,
                    texels.data());
}

std::vector<float> RawGlWater::read(Texture texture) {
    std::vector<float> texels(static_cast<size_t>(width_) * height_ * 4);
    bind(target(texture));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_FLOAT, texels.data());
    return texels;
}
