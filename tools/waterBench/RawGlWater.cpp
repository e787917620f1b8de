#include "RawGlWater.h"

#include <string>
#include <utility>

#include "GlRunCheck.h"
#include "ofGLDebug.h"
#include "ofxWaterPrograms.h"

RawGlWater::RawGlWater(int w, int h) : width(w), height(h) {
    if (!context.create(failure)) return;
    failure = sizeRefusal({width, height}, currentGlLimits());
    if (!failure.empty() || !createTargets() || !buildPrograms()) return;
    setUpState();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) failure = "raw GL: " + ofGLErrorName(error) + " during set-up";
}

// The GL names go while the context is current; the context goes after them.
RawGlWater::~RawGlWater() {
    if (!context.isCreated()) return;
    for (Target* target : {&pair[0], &pair[1], &picture, &bounceMap, &rendered}) {
        glDeleteFramebuffers(1, &target->framebuffer);
        glDeleteTextures(1, &target->texture);
    }
    glDeleteProgram(simulation);
    glDeleteProgram(refraction);
}

bool RawGlWater::createTargets() {
    for (Target* target : {&pair[0], &pair[1], &picture, &bounceMap, &rendered}) {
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
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE,
                           target.texture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        failure = "raw GL: a " + std::to_string(width) + "x" + std::to_string(height) +
                  " float framebuffer is incomplete (" + ofFramebufferStatusName(status) + ")";
        return false;
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

bool RawGlWater::buildPrograms() {
    simulation = buildProgram(ofxWaterSimulationText);
    refraction = buildProgram(ofxWaterRenderText);
    if (simulation == 0 || refraction == 0) {
        failure = "raw GL: a water program did not build";
        return false;
    }
    backbufferAt = glGetUniformLocation(simulation, "backbuffer");
    currentAt = glGetUniformLocation(simulation, "tex0");
    dampingAt = glGetUniformLocation(simulation, "damping");
    pictureAt = glGetUniformLocation(refraction, "tex0");
    bounceAt = glGetUniformLocation(refraction, "tex1");
    return true;
}

void RawGlWater::setUpState() {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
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
    const float w = static_cast<float>(width), h = static_cast<float>(height);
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
    bind(bounceMap);
    glUseProgram(simulation);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_RECTANGLE, destination->texture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_RECTANGLE, source->texture);
    glUniform1i(backbufferAt, 0);
    glUniform1i(currentAt, 1);
    glUniform1f(dampingAt, 0.995f);
    drawQuad();
}

void RawGlWater::copyNewField() {
    bind(*destination);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_RECTANGLE, bounceMap.texture);
    glEnable(GL_TEXTURE_RECTANGLE);
    drawQuad();
    glDisable(GL_TEXTURE_RECTANGLE);
}

void RawGlWater::render() {
    bind(rendered);
    // The render pass starts from transparent black, as the effect's does.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(refraction);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_RECTANGLE, picture.texture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_RECTANGLE, bounceMap.texture);
    glUniform1i(pictureAt, 0);
    glUniform1i(bounceAt, 1);
    drawQuad();
    glUseProgram(0);
}

void RawGlWater::update() {
    simulate();
    copyNewField();
    render();
    std::swap(source, destination);
}
