#pragma once

#include <utility>

#include "ofGL.h"

// Owns one GL object name and deletes it through `Deleter` when it goes. Moving hands the
// name over and leaves 0 behind, so a class holding handles moves with its defaulted
// operations and never deletes a name twice. The object is deleted in whichever context
// is current then, which must be the one that created it.
template <typename Deleter>
class ofGLHandle {
public:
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
        if (name_ != 0) Deleter{}(name_);
        name_ = 0;
    }

private:
    GLuint name_ = 0;
};

struct ofTextureDeleter {
    void operator()(GLuint name) const { glDeleteTextures(1, &name); }
};
struct ofFramebufferDeleter {
    void operator()(GLuint name) const { glDeleteFramebuffers(1, &name); }
};
struct ofRenderbufferDeleter {
    void operator()(GLuint name) const { glDeleteRenderbuffers(1, &name); }
};
struct ofSamplerDeleter {
    void operator()(GLuint name) const { glDeleteSamplers(1, &name); }
};
struct ofShaderObjectDeleter {
    void operator()(GLuint name) const { glDeleteShader(name); }
};
struct ofProgramDeleter {
    void operator()(GLuint name) const { glDeleteProgram(name); }
};

struct ofBufferDeleter {
    void operator()(GLuint name) const { glDeleteBuffers(1, &name); }
};
struct ofVertexArrayDeleter {
    void operator()(GLuint name) const { glDeleteVertexArrays(1, &name); }
};

using ofTextureHandle = ofGLHandle<ofTextureDeleter>;
using ofFramebufferHandle = ofGLHandle<ofFramebufferDeleter>;
using ofRenderbufferHandle = ofGLHandle<ofRenderbufferDeleter>;
using ofSamplerHandle = ofGLHandle<ofSamplerDeleter>;
using ofShaderObjectHandle = ofGLHandle<ofShaderObjectDeleter>;
using ofProgramHandle = ofGLHandle<ofProgramDeleter>;
using ofBufferHandle = ofGLHandle<ofBufferDeleter>;
using ofVertexArrayHandle = ofGLHandle<ofVertexArrayDeleter>;

// A new name of each kind, owned from the start.
inline ofTextureHandle ofCreateTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    return ofTextureHandle(name);
}
inline ofFramebufferHandle ofCreateFramebuffer() {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return ofFramebufferHandle(name);
}
inline ofRenderbufferHandle ofCreateRenderbuffer() {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    return ofRenderbufferHandle(name);
}
inline ofSamplerHandle ofCreateSampler() {
    GLuint name = 0;
    glGenSamplers(1, &name);
    return ofSamplerHandle(name);
}
inline ofBufferHandle ofCreateBuffer() {
    GLuint name = 0;
    glGenBuffers(1, &name);
    return ofBufferHandle(name);
}
inline ofVertexArrayHandle ofCreateVertexArray() {
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    return ofVertexArrayHandle(name);
}
