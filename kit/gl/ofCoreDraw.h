#pragma once

// The kit's drawing on a core-profile GL (WebGL 2, GLES 3.0), which has no fixed-function
// pipeline and no immediate mode. The kit's own drawing (the quad of a pass, texture
// draws, 2-D shapes, the bitmap font) is written in the fixed-function vocabulary of the
// desktop's compatibility profile: the current colour, the projection and model-view
// matrix stacks, glBegin/glEnd, texturing and the alpha test switched on and off. Here
// that vocabulary is carried out by one kit-owned program and one vertex buffer per
// context (held in the context's resources), so the drawing code is the same on both.
//
// Rectangle textures become 2-D textures: GL_TEXTURE_RECTANGLE keeps its desktop value,
// so the drawing path knows that such a texture's coordinates are in texels, and every
// call that takes a texture target maps it to GL_TEXTURE_2D. Program texts written for
// the desktop are lowered to GLSL ES 3.00 as they are handed to the GL (ofShaderLowering),
// and a program without a vertex stage gets the kit's, which does what the fixed-function
// one does for the kit's drawing.

#include <GLES3/gl3.h>

#include <memory>

// The desktop's names for what GLES 3 has under other names, and for the fixed-function
// state that the drawing path keeps itself.
#define GL_TEXTURE_RECTANGLE 0x84F5
#define GL_MAX_RECTANGLE_TEXTURE_SIZE GL_MAX_TEXTURE_SIZE
#define GL_RGBA32F_ARB GL_RGBA32F
#define GL_RGB32F_ARB GL_RGB32F
#define GL_RGBA16F_ARB GL_RGBA16F
#define GL_RGB16F_ARB GL_RGB16F
#define GL_QUADS 0x0007
#define GL_MODELVIEW 0x1700
#define GL_PROJECTION 0x1701
#define GL_TEXTURE_ENV 0x2300
#define GL_TEXTURE_ENV_MODE 0x2200
#define GL_MODULATE 0x2100
#define GL_ALPHA_TEST 0x0BC0
#define GL_ALPHA_TEST_FUNC 0x0BC1
#define GL_ALPHA_TEST_REF 0x0BC2
#define GL_SCISSOR_BIT 0x00080000
#define GL_STACK_OVERFLOW 0x0503
#define GL_STACK_UNDERFLOW 0x0504
#define GL_CONTEXT_LOST 0x0507
#define GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER 0x8CDB
#define GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER 0x8CDC
#define GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS 0x8DA8

namespace ofCoreDraw {

// What a context needs before the kit draws in it: its program, vertex array and
// buffer, and the fixed-function state at its starting values. Made, with the context
// current, by the context's resources and deleted with them.
class Context;
struct ContextDeleter {
    void operator()(Context* context) const;
};
std::unique_ptr<Context, ContextDeleter> makeContext();

// The fixed-function vocabulary, for the context the kit draws in.
void begin(GLenum mode);
void end();
void vertex(float x, float y, float z);
void texCoord(float s, float t);
void color(float r, float g, float b, float a);
void matrixMode(GLenum mode);
void pushMatrix();
void popMatrix();
void loadMatrix(const float* columnMajor);
void loadIdentity();
void translate(float x, float y, float z);
void scale(float x, float y, float z);
void texEnv(GLint mode);
GLint texEnvMode();
void alphaFunc(GLenum function, float reference);
// Kept as well as set, so that reading it back is no round trip to the browser's GL.
void clearDepth(float depth);
void pushAttrib(GLbitfield mask);
void popAttrib();

// GLES entry points whose meaning the drawing path widens.
void enable(GLenum capability);
void disable(GLenum capability);
GLboolean isEnabled(GLenum capability);
void getIntegerv(GLenum name, GLint* values);
void getFloatv(GLenum name, GLfloat* values);
void useProgram(GLuint program);
void linkProgram(GLuint program);
void deleteProgram(GLuint program);
void shaderSource(GLuint shader, GLsizei count, const GLchar* const* texts, const GLint* lengths);

// A rectangle texture is a 2-D texture here.
inline GLenum textureTarget(GLenum target) {
    return target == GL_TEXTURE_RECTANGLE ? GL_TEXTURE_2D : target;
}

}  // namespace ofCoreDraw

inline void glBegin(GLenum mode) {
    ofCoreDraw::begin(mode);
}
inline void glEnd() {
    ofCoreDraw::end();
}
inline void glVertex3f(float x, float y, float z) {
    ofCoreDraw::vertex(x, y, z);
}
inline void glTexCoord2f(float s, float t) {
    ofCoreDraw::texCoord(s, t);
}
inline void glColor4f(float r, float g, float b, float a) {
    ofCoreDraw::color(r, g, b, a);
}
inline void glMatrixMode(GLenum mode) {
    ofCoreDraw::matrixMode(mode);
}
inline void glPushMatrix() {
    ofCoreDraw::pushMatrix();
}
inline void glPopMatrix() {
    ofCoreDraw::popMatrix();
}
inline void glLoadMatrixf(const float* columnMajor) {
    ofCoreDraw::loadMatrix(columnMajor);
}
inline void glLoadIdentity() {
    ofCoreDraw::loadIdentity();
}
inline void glTranslatef(float x, float y, float z) {
    ofCoreDraw::translate(x, y, z);
}
inline void glScalef(float x, float y, float z) {
    ofCoreDraw::scale(x, y, z);
}
inline void glTexEnvi(GLenum, GLenum, GLint mode) {
    ofCoreDraw::texEnv(mode);
}
inline void glGetTexEnviv(GLenum, GLenum, GLint* mode) {
    *mode = ofCoreDraw::texEnvMode();
}
inline void glAlphaFunc(GLenum function, float reference) {
    ofCoreDraw::alphaFunc(function, reference);
}
inline void glPushAttrib(GLbitfield mask) {
    ofCoreDraw::pushAttrib(mask);
}
inline void glPopAttrib() {
    ofCoreDraw::popAttrib();
}
inline void glClearDepth(double depth) {
    ofCoreDraw::clearDepth(static_cast<float>(depth));
}

// Function-like macros, so that the drawing path itself reaches the GL's own entry
// points by writing their names in parentheses.
#define glEnable(capability) ofCoreDraw::enable(capability)
#define glDisable(capability) ofCoreDraw::disable(capability)
#define glIsEnabled(capability) ofCoreDraw::isEnabled(capability)
#define glGetIntegerv(name, values) ofCoreDraw::getIntegerv(name, values)
#define glGetFloatv(name, values) ofCoreDraw::getFloatv(name, values)
#define glClearDepthf(depth) ofCoreDraw::clearDepth(depth)
#define glUseProgram(program) ofCoreDraw::useProgram(program)
#define glLinkProgram(program) ofCoreDraw::linkProgram(program)
#define glDeleteProgram(program) ofCoreDraw::deleteProgram(program)
#define glShaderSource(shader, count, texts, lengths) \
    ofCoreDraw::shaderSource(shader, count, texts, lengths)
#define glBindTexture(target, texture) (glBindTexture)(ofCoreDraw::textureTarget(target), texture)
#define glTexParameteri(target, name, value) \
    (glTexParameteri)(ofCoreDraw::textureTarget(target), name, value)
#define glTexImage2D(target, level, internal, w, h, border, format, type, pixels)                  \
    (glTexImage2D)(ofCoreDraw::textureTarget(target), level, internal, w, h, border, format, type, \
                   pixels)
#define glTexSubImage2D(target, level, x, y, w, h, format, type, pixels) \
    (glTexSubImage2D)(ofCoreDraw::textureTarget(target), level, x, y, w, h, format, type, pixels)
#define glFramebufferTexture2D(framebuffer, attachment, target, texture, level)                   \
    (glFramebufferTexture2D)(framebuffer, attachment, ofCoreDraw::textureTarget(target), texture, \
                             level)
