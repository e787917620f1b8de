#pragma once

#include <utility>

#include "ofGL.h"

// Owns one GL object name and deletes it through `Kind` when it goes. Moving hands the
// name over and leaves 0 behind, so a class holding handles moves with its defaulted
// operations and never deletes a name twice. The object is deleted in whichever context
// is current then, which must be the one that created it.
//
// `Kind` deletes a name of its kind (`operator()(GLuint)`) and, for the kinds the GL
// generates with glGen*, says how (`static void generate(GLuint*)`) for create().
template <typename Kind>
class ofGLHandle {
public:
    // A new name of the kind, owned from the start.
    static ofGLHandle create() {
        GLuint name = 0;
        Kind::generate(&name);
        return ofGLHandle(name);
    }

    ofGLHandle() = default;
    explicit ofGLHandle(GLuint name) : name_(name) {}
    ~ofGLHandle() { reset(); }
    ofGLHandle(ofGLHandle&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    ofGLHandle& operator=(ofGLHandle&& other) noexcept {
        if (this != &other) {
            reset();
            name_ = std::exchange(other.name_, 0);
        }
        return *this;
    }
    ofGLHandle(const ofGLHandle&) = delete;
    ofGLHandle& operator=(const ofGLHandle&) = delete;

    GLuint get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    void reset() {
        if (name_ != 0) Kind{}(name_);
        name_ = 0;
    }

private:
    GLuint name_ = 0;
};

// The kinds of GL object the kit holds.
struct ofTextureKind {
    static void generate(GLuint* name) { glGenTextures(1, name); }
    void operator()(GLuint name) const { glDeleteTextures(1, &name); }
};
struct ofFramebufferKind {
    static void generate(GLuint* name) { glGenFramebuffers(1, name); }
    void operator()(GLuint name) const { glDeleteFramebuffers(1, &name); }
};
struct ofRenderbufferKind {
    static void generate(GLuint* name) { glGenRenderbuffers(1, name); }
    void operator()(GLuint name) const { glDeleteRenderbuffers(1, &name); }
};
struct ofSamplerKind {
    static void generate(GLuint* name) { glGenSamplers(1, name); }
    void operator()(GLuint name) const { glDeleteSamplers(1, &name); }
};
struct ofBufferKind {
    static void generate(GLuint* name) { glGenBuffers(1, name); }
    void operator()(GLuint name) const { glDeleteBuffers(1, &name); }
};
struct ofVertexArrayKind {
    static void generate(GLuint* name) { glGenVertexArrays(1, name); }
    void operator()(GLuint name) const { glDeleteVertexArrays(1, &name); }
};
// Shaders and programs are made by glCreateShader and glCreateProgram, with an argument
// or none, and handed to their handles.
struct ofShaderObjectKind {
    void operator()(GLuint name) const { glDeleteShader(name); }
};
struct ofProgramKind {
    void operator()(GLuint name) const { glDeleteProgram(name); }
};

using ofTextureHandle = ofGLHandle<ofTextureKind>;
using ofFramebufferHandle = ofGLHandle<ofFramebufferKind>;
using ofRenderbufferHandle = ofGLHandle<ofRenderbufferKind>;
using ofSamplerHandle = ofGLHandle<ofSamplerKind>;
using ofShaderObjectHandle = ofGLHandle<ofShaderObjectKind>;
using ofProgramHandle = ofGLHandle<ofProgramKind>;
using ofBufferHandle = ofGLHandle<ofBufferKind>;
using ofVertexArrayHandle = ofGLHandle<ofVertexArrayKind>;
