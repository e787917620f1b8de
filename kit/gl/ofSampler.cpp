#include "ofSampler.h"

void ofSampler::allocate(GLenum filter) {
    name_ = ofCreateSampler();
    glSamplerParameteri(name_.get(), GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    glSamplerParameteri(name_.get(), GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    glSamplerParameteri(name_.get(), GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(name_.get(), GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void ofSampler::bind(int unit) const {
    glBindSampler(static_cast<GLuint>(unit), name_.get());
}

void ofSampler::unbind(int unit) {
    glBindSampler(static_cast<GLuint>(unit), 0);
}
