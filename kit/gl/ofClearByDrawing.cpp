/*
 * Clears a colour buffer by drawing one quad over it with the fixed-function pipeline. The first
 * function decides whether a drawn clear is equivalent; the second saves the state it touches,
 * switches off what could alter the colour, draws, and restores in reverse order. The caller binds
 * the target and checks the format beforehand, since the drawing itself checks neither.
 */
#include "ofClearByDrawing.h"

#include "ofGL.h"

namespace {

// A NaN fails both comparisons, so it counts as out of range.
bool inUnitRange(float channel) {
    return channel >= 0.f && channel <= 1.f;
}

constexpr GLenum textureTargets[] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D,
                                     GL_TEXTURE_RECTANGLE, GL_TEXTURE_CUBE_MAP};
constexpr GLenum switchedOff[] = {
    GL_BLEND,     GL_DEPTH_TEST,     GL_STENCIL_TEST,    GL_ALPHA_TEST,     GL_LIGHTING, GL_FOG,
    GL_CULL_FACE, GL_COLOR_LOGIC_OP, GL_POLYGON_STIPPLE, GL_POLYGON_SMOOTH, GL_COLOR_SUM};

// Fixed-function texturing applies on every unit that has a target enabled.
void disableTexturing() {
    GLint active = GL_TEXTURE0, units = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (int unit = 0; unit < units; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        for (GLenum target : textureTargets) glDisable(target);
    }
    // The attribute groups pushed by the caller leave out the active unit, so it is put back by
    // hand.
    glActiveTexture(static_cast<GLenum>(active));
}

void disableClipPlanes() {
    GLint planes = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
    for (int plane = 0; plane < planes; ++plane) glDisable(GL_CLIP_PLANE0 + plane);
}

void pushIdentity(GLenum mode) {
    glMatrixMode(mode);
    glPushMatrix();
    glLoadIdentity();
}

void popMatrix(GLenum mode) {
    glMatrixMode(mode);
    glPopMatrix();
}

}  // namespace

bool ofClearsColorByDrawing(int internalFormat, float r, float g, float b, float a) {
    return internalFormat == GL_RGBA32F && inUnitRange(r) && inUnitRange(g) && inUnitRange(b) &&
           inUnitRange(a);
}

void ofClearColorByDrawing(float r, float g, float b, float a, int width, int height) {
    // glPushAttrib does not cover the program, so it is queried here and bound again at the end.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glUseProgram(0);
    // Enables (texture targets and clip planes among them), current colour, viewport,
    // polygon mode, matrix mode.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT | GL_POLYGON_BIT |
                 GL_TRANSFORM_BIT);
    for (GLenum capability : switchedOff) glDisable(capability);
    disableTexturing();
    disableClipPlanes();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glViewport(0, 0, width, height);
    // With both matrices at identity, the corners at -1 and 1 are the viewport's corners.
    pushIdentity(GL_PROJECTION);
    pushIdentity(GL_MODELVIEW);
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
    glVertex2f(-1.f, -1.f);
    glVertex2f(1.f, -1.f);
    glVertex2f(1.f, 1.f);
    glVertex2f(-1.f, 1.f);
    glEnd();
    // Popping sets the matrix mode, so it comes before glPopAttrib, which restores the caller's
    // mode.
    popMatrix(GL_PROJECTION);
    popMatrix(GL_MODELVIEW);
    glPopAttrib();
    glUseProgram(static_cast<GLuint>(program));
}
