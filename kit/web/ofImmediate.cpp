// The kit's immediate-mode drawing on a core-profile GL (WebGL 2, GLES 3.0), which has no
// fixed-function pipeline and no immediate mode: one kit-owned program and a few vertex
// buffers per context (the context's drawing, in its resources) carry out the current
// colour, the matrix stacks, primitives, texturing and the alpha test. Rectangle textures
// are 2-D textures here, read at texel coordinates by dividing by their size. Program texts
// written for the desktop are lowered to GLSL ES 3.00 as they are handed to the GL
// (ofShaderLowering), and a program without a vertex stage gets the kit's, which does what
// the fixed-function one does for the kit's drawing.
#include "../detail/ofImmediate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../detail/ofContextResources.h"
#include "../detail/ofGLPlatform.h"
#include "../gl/ofGLHandle.h"
#include "../gl/ofShaderLowering.h"
#include "../utils/ofLog.h"

namespace {

using Matrix = std::array<float, 16>;

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// How the kit's program colours a fragment: the colour alone, or modulated by unit 0's
// texture read at texel coordinates (a rectangle texture) or at normalised ones.
enum ProgramTexturing { Untextured = 0, TexelCoordinates = 1, NormalisedCoordinates = 2 };

constexpr char kKitFragmentStage[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp sampler2D;\n"
    "uniform sampler2D ofTexture;\n"
    "uniform int ofTexturing;\n"
    "uniform bool ofAlphaTest;\n"
    "uniform float ofAlphaReference;\n"
    "in vec4 ofTexCoord0;\n"
    "in vec4 ofColor;\n"
    "out vec4 ofFragColor;\n"
    "void main() {\n"
    "    vec4 colour = ofColor;\n"
    "    if (ofTexturing == 1) {\n"
    "        colour *= texture(ofTexture, ofTexCoord0.st / vec2(textureSize(ofTexture, 0)));\n"
    "    } else if (ofTexturing == 2) {\n"
    "        colour *= texture(ofTexture, ofTexCoord0.st);\n"
    "    }\n"
    "    if (ofAlphaTest && !(colour.a > ofAlphaReference)) discard;\n"
    "    ofFragColor = colour;\n"
    "}\n";

struct Vertex {
    float x, y, z, s, t;
};

// Room for a line of text, so that ordinary frames never grow the vertex lists.
constexpr size_t kReservedVertices = 1536;

// Vertex buffers that remember what they hold. A buffer overwritten while a draw queued
// before still reads it makes the browser's GL wait for that draw (ANGLE over SwiftShader
// or llvmpipe does, a whole pass each time), and most draws of a frame are the quads of
// the frame before: vertices that a buffer holds already are drawn from it, uploading
// nothing, and others go into the buffer drawn from least recently.
class VertexBuffers {
public:
    VertexBuffers() {
        for (Slot& slot : slots_) {
            slot.vertexArray = ofVertexArrayHandle::create();
            slot.buffer = ofBufferHandle::create();
            glBindVertexArray(slot.vertexArray.get());
            glBindBuffer(GL_ARRAY_BUFFER, slot.buffer.get());
            glEnableVertexAttribArray(kOfEsAttributePosition);
            glVertexAttribPointer(kOfEsAttributePosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  nullptr);
            glEnableVertexAttribArray(kOfEsAttributeTexCoord);
            glVertexAttribPointer(kOfEsAttributeTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(3 * sizeof(float)));
            slot.held.reserve(kReservedVertices);
        }
        glBindVertexArray(0);
    }

    // Binds a vertex array whose buffer holds the vertices, and that buffer.
    void bind(const std::vector<Vertex>& drawn) {
        Slot& slot = slotFor(drawn);
        slot.lastUse = ++uses_;
        glBindVertexArray(slot.vertexArray.get());
        glBindBuffer(GL_ARRAY_BUFFER, slot.buffer.get());
        if (holds(slot, drawn)) return;
        const size_t bytes = drawn.size() * sizeof(Vertex);
        if (bytes > slot.capacityBytes) {
            slot.capacityBytes = bytes;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), drawn.data(),
                         GL_DYNAMIC_DRAW);
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), drawn.data());
        }
        slot.held = drawn;
    }

private:
    // As many as a frame of the demo draws different vertex lists, with room to spare.
    static constexpr size_t kBufferCount = 8;

    struct Slot {
        ofVertexArrayHandle vertexArray;
        ofBufferHandle buffer;
        size_t capacityBytes = 0;
        std::vector<Vertex> held;
        uint64_t lastUse = 0;
    };

    // Compared byte for byte: the same values with other bits (-0 and 0) are other vertices.
    static bool holds(const Slot& slot, const std::vector<Vertex>& drawn) {
        return slot.held.size() == drawn.size() &&
               std::memcmp(slot.held.data(), drawn.data(), drawn.size() * sizeof(Vertex)) == 0;
    }

    Slot& slotFor(const std::vector<Vertex>& drawn) {
        Slot* leastRecent = &slots_[0];
        for (Slot& slot : slots_) {
            if (holds(slot, drawn)) return slot;
            if (slot.lastUse < leastRecent->lastUse) leastRecent = &slot;
        }
        return *leastRecent;
    }

    std::array<Slot, kBufferCount> slots_;
    uint64_t uses_ = 0;
};

// What pushClearState saves.
struct SavedAttributes {
    GLboolean scissorTest, depthMask;
    GLint stencilMask;
    GLfloat depthClear;
};

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix product{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
            product[column * 4 + row] = sum;
        }
    }
    return product;
}

ofShaderObjectHandle compile(GLenum type, const char* text) {
    ofShaderObjectHandle shader(glCreateShader(type));
    glShaderSource(shader.get(), 1, &text, nullptr);
    glCompileShader(shader.get());
    GLint status = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) ofLog(OF_LOG_ERROR, "the kit's drawing program failed to compile");
    return shader;
}

void bindAttributes(GLuint program) {
    glBindAttribLocation(program, kOfEsAttributePosition, kOfEsPositionName);
    glBindAttribLocation(program, kOfEsAttributeTexCoord, kOfEsTexCoordName);
    glBindAttribLocation(program, kOfEsAttributeColor, kOfEsColorName);
}

bool hasVertexStage(GLuint program) {
    GLuint shaders[8];
    GLsizei count = 0;
    glGetAttachedShaders(program, 8, &count, shaders);
    for (GLsizei i = 0; i < count; ++i) {
        GLint type = 0;
        glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
        if (type == GL_VERTEX_SHADER) return true;
    }
    return false;
}

}  // namespace

namespace kitDetail {

using immediate::MatrixStack;
using immediate::Primitive;

class ContextDrawing {
public:
    ContextDrawing() {
        vertexStage_ = compile(GL_VERTEX_SHADER, ofEsDefaultVertexStage());
        const ofShaderObjectHandle fragment = compile(GL_FRAGMENT_SHADER, kKitFragmentStage);
        program_ = ofProgramHandle(glCreateProgram());
        const GLuint program = program_.get();
        glAttachShader(program, vertexStage_.get());
        glAttachShader(program, fragment.get());
        bindAttributes(program);
        glLinkProgram(program);
        glDetachShader(program, fragment.get());
        matrixLocation_ = glGetUniformLocation(program, kOfEsMatrixName);
        texturingLocation_ = glGetUniformLocation(program, "ofTexturing");
        alphaTestLocation_ = glGetUniformLocation(program, "ofAlphaTest");
        alphaReferenceLocation_ = glGetUniformLocation(program, "ofAlphaReference");
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "ofTexture"), 0);
        glUseProgram(0);

        vertices_.reserve(kReservedVertices);
        triangles_.reserve(kReservedVertices);
        projectionStack_.reserve(32);
        modelViewStack_.reserve(32);
    }

    ContextDrawing(const ContextDrawing&) = delete;
    ContextDrawing& operator=(const ContextDrawing&) = delete;

    void begin(Primitive primitive) {
        primitive_ = primitive;
        vertices_.clear();
    }
    void vertex(float x, float y, float z) { vertices_.push_back({x, y, z, s_, t_}); }
    void texCoord(float s, float t) {
        s_ = s;
        t_ = t;
    }
    void end() {
        const bool quads = primitive_ == Primitive::Quads;
        const std::vector<Vertex>& drawn = quads ? quadsAsTriangles() : vertices_;
        if (!drawn.empty()) draw(quads ? GL_TRIANGLES : glMode(primitive_), drawn);
    }

    std::array<float, 4> colour{1, 1, 1, 1};
    MatrixStack matrixMode = MatrixStack::ModelView;
    Matrix& matrix() { return matrixMode == MatrixStack::Projection ? projection_ : modelView_; }
    void pushMatrix() { stack().push_back(matrix()); }
    void popMatrix() {
        std::vector<Matrix>& saved = stack();
        if (saved.empty()) return;
        matrix() = saved.back();
        saved.pop_back();
    }

    bool rectangleTexturing = false, texturing2d = false, alphaTest = false;
    GLenum alphaFunction = GL_ALWAYS;
    float alphaReference = 0;
    float depthClear = 1;
    GLint environmentMode = immediate::kModulate;
    GLuint userProgram = 0;
    std::vector<SavedAttributes> savedAttributes;

    // A program linked without a vertex stage gets the kit's for its link.
    void link(GLuint program) {
        const bool ownStage = hasVertexStage(program);
        if (!ownStage) glAttachShader(program, vertexStage_.get());
        bindAttributes(program);
        glLinkProgram(program);
        if (!ownStage) glDetachShader(program, vertexStage_.get());
        forget(program);
        programMatrices_.push_back({program, glGetUniformLocation(program, kOfEsMatrixName)});
    }
    void forget(GLuint program) {
        for (auto known = programMatrices_.begin(); known != programMatrices_.end(); ++known) {
            if (known->first == program) {
                programMatrices_.erase(known);
                return;
            }
        }
    }

private:
    static GLenum glMode(Primitive primitive) {
        switch (primitive) {
            case Primitive::TriangleFan:
                return GL_TRIANGLE_FAN;
            case Primitive::Lines:
                return GL_LINES;
            case Primitive::LineLoop:
                return GL_LINE_LOOP;
            default:
                return GL_TRIANGLES;
        }
    }

    std::vector<Matrix>& stack() {
        return matrixMode == MatrixStack::Projection ? projectionStack_ : modelViewStack_;
    }

    const std::vector<Vertex>& quadsAsTriangles() {
        triangles_.clear();
        for (size_t quad = 0; quad + 3 < vertices_.size(); quad += 4) {
            for (size_t corner : {0, 1, 2, 0, 2, 3}) triangles_.push_back(vertices_[quad + corner]);
        }
        return triangles_;
    }

    GLint userMatrixLocation() const {
        for (const auto& [program, location] : programMatrices_) {
            if (program == userProgram) return location;
        }
        return -1;
    }

    int texturing() const {
        if (rectangleTexturing) return TexelCoordinates;
        return texturing2d ? NormalisedCoordinates : Untextured;
    }

    void draw(GLenum mode, const std::vector<Vertex>& drawn) {
        vertexBuffers_.bind(drawn);
        const Matrix transform = multiply(projection_, modelView_);
        if (userProgram) {
            glUniformMatrix4fv(userMatrixLocation(), 1, GL_FALSE, transform.data());
        } else {
            glUseProgram(program_.get());
            glUniformMatrix4fv(matrixLocation_, 1, GL_FALSE, transform.data());
            glUniform1i(texturingLocation_, texturing());
            glUniform1i(alphaTestLocation_, alphaTest && alphaFunction == GL_GREATER);
            glUniform1f(alphaReferenceLocation_, alphaReference);
        }
        glVertexAttrib4f(kOfEsAttributeColor, colour[0], colour[1], colour[2], colour[3]);
        glDrawArrays(mode, 0, static_cast<GLsizei>(drawn.size()));
        if (!userProgram) glUseProgram(0);
        glBindVertexArray(0);
    }

    ofShaderObjectHandle vertexStage_;
    ofProgramHandle program_;
    VertexBuffers vertexBuffers_;
    GLint matrixLocation_ = -1, texturingLocation_ = -1;
    GLint alphaTestLocation_ = -1, alphaReferenceLocation_ = -1;
    Primitive primitive_ = Primitive::Triangles;
    float s_ = 0, t_ = 0;
    std::vector<Vertex> vertices_, triangles_;
    Matrix projection_ = kIdentity, modelView_ = kIdentity;
    std::vector<Matrix> projectionStack_, modelViewStack_;
    std::vector<std::pair<GLuint, GLint>> programMatrices_;
};

void ContextDrawingDeleter::operator()(ContextDrawing* drawing) const {
    delete drawing;
}

std::unique_ptr<ContextDrawing, ContextDrawingDeleter> makeContextDrawing() {
    return std::unique_ptr<ContextDrawing, ContextDrawingDeleter>(new ContextDrawing);
}

}  // namespace kitDetail

namespace kitDetail::immediate {

namespace {

// The drawing of the context the kit draws in; none before a window has made one (nothing
// is drawn then).
ContextDrawing* current() {
    ContextResources* resources = currentContextResources();
    return resources ? &resources->drawing() : nullptr;
}

bool* switchFor(Texturing texturing) {
    ContextDrawing* c = current();
    if (!c) return nullptr;
    return texturing == Texturing::Rectangle ? &c->rectangleTexturing : &c->texturing2d;
}

}  // namespace

void begin(Primitive primitive) {
    if (ContextDrawing* c = current()) c->begin(primitive);
}
void end() {
    if (ContextDrawing* c = current()) c->end();
}
void vertex(float x, float y, float z) {
    if (ContextDrawing* c = current()) c->vertex(x, y, z);
}
void texCoord(float s, float t) {
    if (ContextDrawing* c = current()) c->texCoord(s, t);
}
void colour(float r, float g, float b, float a) {
    if (ContextDrawing* c = current()) c->colour = {r, g, b, a};
}

void matrixMode(MatrixStack stack) {
    if (ContextDrawing* c = current()) c->matrixMode = stack;
}
void pushMatrix() {
    if (ContextDrawing* c = current()) c->pushMatrix();
}
void popMatrix() {
    if (ContextDrawing* c = current()) c->popMatrix();
}
void loadMatrix(const float* columnMajor) {
    if (ContextDrawing* c = current()) {
        std::copy(columnMajor, columnMajor + 16, c->matrix().begin());
    }
}
void loadIdentity() {
    if (ContextDrawing* c = current()) c->matrix() = kIdentity;
}
void translate(float x, float y, float z) {
    if (ContextDrawing* c = current()) {
        Matrix step = kIdentity;
        step[12] = x;
        step[13] = y;
        step[14] = z;
        c->matrix() = multiply(c->matrix(), step);
    }
}
void scale(float x, float y, float z) {
    if (ContextDrawing* c = current()) {
        Matrix step = kIdentity;
        step[0] = x;
        step[5] = y;
        step[10] = z;
        c->matrix() = multiply(c->matrix(), step);
    }
}

void setTexturing(Texturing texturing, bool on) {
    if (bool* kept = switchFor(texturing)) *kept = on;
}
bool isTexturing(Texturing texturing) {
    const bool* kept = switchFor(texturing);
    return kept && *kept;
}
void setTextureEnvironment(GLint mode) {
    if (ContextDrawing* c = current()) c->environmentMode = mode;
}
GLint textureEnvironment() {
    ContextDrawing* c = current();
    return c ? c->environmentMode : kModulate;
}
void setAlphaTest(bool on) {
    if (ContextDrawing* c = current()) c->alphaTest = on;
}
bool isAlphaTesting() {
    ContextDrawing* c = current();
    return c && c->alphaTest;
}
void setAlphaFunction(GLenum function, float reference) {
    if (ContextDrawing* c = current()) {
        c->alphaFunction = function;
        c->alphaReference = reference;
    }
}
GLenum alphaFunction() {
    ContextDrawing* c = current();
    return c ? c->alphaFunction : GL_ALWAYS;
}
float alphaReference() {
    ContextDrawing* c = current();
    return c ? c->alphaReference : 0.f;
}

// Kept as well as set, so that reading it back (at every clear of a framebuffer without a
// depth buffer) is no query, which the browser's GL answers only after all the drawing
// asked for before it.
void setClearDepth(float depth) {
    const float clamped = std::clamp(depth, 0.f, 1.f);
    if (ContextDrawing* c = current()) c->depthClear = clamped;
    glClearDepthf(clamped);
}
float clearDepth() {
    if (ContextDrawing* c = current()) return c->depthClear;
    GLfloat depth = 1.f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    return depth;
}

void pushClearState() {
    ContextDrawing* c = current();
    if (!c) return;
    SavedAttributes saved{};
    saved.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &saved.depthMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &saved.stencilMask);
    saved.depthClear = c->depthClear;
    c->savedAttributes.push_back(saved);
}

void popClearState() {
    ContextDrawing* c = current();
    if (!c || c->savedAttributes.empty()) return;
    const SavedAttributes saved = c->savedAttributes.back();
    c->savedAttributes.pop_back();
    if (saved.scissorTest) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glDepthMask(saved.depthMask);
    glStencilMask(static_cast<GLuint>(saved.stencilMask));
    setClearDepth(saved.depthClear);
}

void shaderSource(GLuint shader, const char* text, GLint length) {
    GLint type = 0;
    glGetShaderiv(shader, GL_SHADER_TYPE, &type);
    const std::string lowered = ofLowerShaderToEs3(
        std::string(text, static_cast<size_t>(length)),
        type == GL_VERTEX_SHADER ? ofShaderStageKind::Vertex : ofShaderStageKind::Fragment);
    const char* loweredText = lowered.c_str();
    glShaderSource(shader, 1, &loweredText, nullptr);
}

void linkProgram(GLuint program) {
    if (ContextDrawing* c = current()) {
        c->link(program);
    } else {
        glLinkProgram(program);
    }
}

void useProgram(GLuint program) {
    if (ContextDrawing* c = current()) c->userProgram = program;
    glUseProgram(program);
}

void forgetProgram(GLuint program) {
    if (ContextDrawing* c = current()) {
        c->forget(program);
        if (c->userProgram == program) c->userProgram = 0;
    }
}

}  // namespace kitDetail::immediate
