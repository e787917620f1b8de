#include "RawGlWater.h"

#include <string>
#include <utility>

#include "GlRunCheck.h"
#include "ofGLDebug.h"
#include "ofxWaterPrograms.h"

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

bool RawGlWater::createTargets() {
    for (Target* target : {&pair_[0], &pair_[1], &picture_, &bounceMap_, &rendered_}) {
        if (!createTarget(*target)) return false;
    }
    return true;
}

// Opaque black, as the effect clears every framebuffer it creates.
bool RawGlWater::createTarget(Target& target) {
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_RECTANGLE, target.texture);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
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

void RawGlWater::setUpState() {
    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width_, 0, height_, -1, 1);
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
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(w, 0);
    glVertex2f(w, 0);
    glTexCoord2f(w, h);
    glVertex2f(w, h);
    glTexCoord2f(0, h);
    glVertex2f(0, h);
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
    std::swap(source_, destination_);
}
