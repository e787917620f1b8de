#pragma once

#include "../gl/ofGL.h"

// The kit's own immediate-mode drawing: what the quad of a pass, texture draws, 2-D shapes
// and the bitmap font are made of. A primitive is begun, given vertices (each taking the
// texture coordinate set last) and ended; it is drawn in the current colour through the
// projection and model-view matrix stacks, textured by unit 0 where texturing is on. The
// desktop carries it out with the compatibility profile's own calls, so it draws what
// those calls draw; a core-profile GL (WebGL 2) with the kit's program and vertex buffers,
// kept in each context's resources. The calls at the end are the program calls whose
// meaning the core-profile path widens (a program linked without a vertex stage gets the
// kit's); the kit's programs go through them.
namespace kitDetail::immediate {

enum class Primitive { Triangles, TriangleFan, Lines, LineLoop, Quads };
enum class MatrixStack { Projection, ModelView };
// Unit 0's texturing: a rectangle texture read at texel coordinates, or a 2-D texture at
// normalised ones.
enum class Texturing { Rectangle, Normalised };

// The texture environment that multiplies the texel by the colour (the GL's value for it).
constexpr GLint kModulate = 0x2100;

void begin(Primitive primitive);
void end();
void vertex(float x, float y, float z);
void texCoord(float s, float t);
void colour(float r, float g, float b, float a);

void matrixMode(MatrixStack stack);
void pushMatrix();
void popMatrix();
void loadMatrix(const float* columnMajor);
void loadIdentity();
void translate(float x, float y, float z);
void scale(float x, float y, float z);

void setTexturing(Texturing texturing, bool on);
bool isTexturing(Texturing texturing);
void setTextureEnvironment(GLint mode);
GLint textureEnvironment();
// Fragments whose alpha fails `function` against `reference` are dropped while it is on.
void setAlphaTest(bool on);
bool isAlphaTesting();
void setAlphaFunction(GLenum function, float reference);
GLenum alphaFunction();
float alphaReference();

// The value depth buffers are cleared to, clamped to [0, 1] as the GL keeps it.
void setClearDepth(float depth);
float clearDepth();
// Saves and puts back the scissor test, the depth and stencil write masks and the depth
// clear value, around a clear of a whole buffer.
void pushClearState();
void popClearState();

void shaderSource(GLuint shader, const char* text, GLint length);
void linkProgram(GLuint program);
void useProgram(GLuint program);
// Before a program's name is deleted: the path forgets what it knew of it.
void forgetProgram(GLuint program);

}  // namespace kitDetail::immediate
