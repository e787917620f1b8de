// The kit's immediate-mode drawing on the desktop: the compatibility profile's own calls.
#include "../detail/ofImmediate.h"

namespace kitDetail::immediate {

namespace {

GLenum glMode(Primitive primitive) {
    switch (primitive) {
        case Primitive::Triangles:
            return GL_TRIANGLES;
        case Primitive::TriangleFan:
            return GL_TRIANGLE_FAN;
        case Primitive::Lines:
            return GL_LINES;
        case Primitive::LineLoop:
            return GL_LINE_LOOP;
        case Primitive::Quads:
            return GL_QUADS;
    }
    return GL_TRIANGLES;
}

GLenum glCapability(Texturing texturing) {
    return texturing == Texturing::Rectangle ? GL_TEXTURE_RECTANGLE : GL_TEXTURE_2D;
}

void setEnabled(GLenum capability, bool on) {
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

}  // namespace

void begin(Primitive primitive) {
    glBegin(glMode(primitive));
}
void end() {
    glEnd();
}
void vertex(float x, float y, float z) {
    glVertex3f(x, y, z);
}
void texCoord(float s, float t) {
    glTexCoord2f(s, t);
}
void colour(float r, float g, float b, float a) {
    glColor4f(r, g, b, a);
}

void matrixMode(MatrixStack stack) {
    glMatrixMode(stack == MatrixStack::Projection ? GL_PROJECTION : GL_MODELVIEW);
}
void pushMatrix() {
    glPushMatrix();
}
void popMatrix() {
    glPopMatrix();
}
void loadMatrix(const float* columnMajor) {
    glLoadMatrixf(columnMajor);
}
void loadIdentity() {
    glLoadIdentity();
}
void translate(float x, float y, float z) {
    glTranslatef(x, y, z);
}
void scale(float x, float y, float z) {
    glScalef(x, y, z);
}

void setTexturing(Texturing texturing, bool on) {
    setEnabled(glCapability(texturing), on);
}
bool isTexturing(Texturing texturing) {
    return glIsEnabled(glCapability(texturing)) == GL_TRUE;
}
void setTextureEnvironment(GLint mode) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
}
GLint textureEnvironment() {
    GLint mode = kModulate;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    return mode;
}
void setAlphaTest(bool on) {
    setEnabled(GL_ALPHA_TEST, on);
}
bool isAlphaTesting() {
    return glIsEnabled(GL_ALPHA_TEST) == GL_TRUE;
}
void setAlphaFunction(GLenum function, float reference) {
    glAlphaFunc(function, reference);
}
GLenum alphaFunction() {
    GLint function = GL_ALWAYS;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
    return static_cast<GLenum>(function);
}
float alphaReference() {
    GLfloat reference = 0.f;
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    return reference;
}

void setClearDepth(float depth) {
    glClearDepth(depth);
}
float clearDepth() {
    GLfloat depth = 1.f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    return depth;
}
void pushClearState() {
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_SCISSOR_BIT);
}
void popClearState() {
    glPopAttrib();
}

void shaderSource(GLuint shader, const char* text, GLint length) {
    glShaderSource(shader, 1, &text, &length);
}
void linkProgram(GLuint program) {
    glLinkProgram(program);
}
void useProgram(GLuint program) {
    glUseProgram(program);
}
// The compatibility profile needs nothing remembered of a program.
void forgetProgram(GLuint) {}

}  // namespace kitDetail::immediate
