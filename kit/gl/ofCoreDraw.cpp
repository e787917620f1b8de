/*
 * Gives an OpenGL ES 3 context the immediate-mode drawing, matrix stacks and fixed-function
 * switches that it lacks. State calls only change values kept in the current Context; vertices
 * gather between begin() and end(), and end() turns them into one draw with a shader, a combined
 * matrix and a vertex buffer. State that the GL still has is passed on to it, with a copy kept
 * where reading it back would be slow. Shader sources are rewritten on their way in, and programs
 * are linked so that the same vertex layout feeds them. Without a current Context, drawing and
 * matrix calls do nothing.
 */
#include "ofCoreDraw.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../detail/ofContextResources.h"
#include "../utils/ofLog.h"
#include "ofGLHandle.h"
#include "ofShaderLowering.h"

// Inside this file the GL's own entry points are reached with their names in parentheses,
// which the function-like macros of the header leave alone.

namespace {

using Matrix = std::array<float, 16>;

// Matrices are column-major: row r of column c is at index c * 4 + r, so a translation sits in
// elements 12 to 14.
constexpr Matrix identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// How the kit's program colours a fragment: the colour alone, or modulated by unit 0's
// texture read at texel coordinates (a rectangle texture) or at normalised ones.
enum Texturing { Untextured = 0, TexelCoordinates = 1, NormalisedCoordinates = 2 };

// The numbers compared with ofTexturing are those of the Texturing enum and must change with it.
// In the texel case the coordinates are divided by the texture's size: 32 in a texture 64 wide
// reads at 0.5. The alpha test is strict, so an alpha equal to the reference is discarded.
constexpr char kitFragmentStage[] =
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

// Five floats, 20 bytes, with the texture coordinates at byte 12. The attribute pointers and the
// byte comparison in VertexBuffers rely on this layout having no padding.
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
    // Each vertex array records its buffer and layout once, so bind() has no pointers to set. An
    // attribute pointer takes the buffer bound at that moment, which is why the buffer is bound
    // first. Colour has no array here: draw() sets it as one constant value.
    VertexBuffers() {
        for (Slot& slot : slots_) {
            slot.vertexArray = ofCreateVertexArray();
            slot.buffer = ofCreateBuffer();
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
        // Counting starts at 1, so a slot that was never used, still at 0, is taken before one
        // that was.
        slot.lastUse = ++uses_;
        glBindVertexArray(slot.vertexArray.get());
        glBindBuffer(GL_ARRAY_BUFFER, slot.buffer.get());
        if (holds(slot, drawn)) return;
        const size_t bytes = drawn.size() * sizeof(Vertex);
        // Storage only grows. After 6 vertices (120 bytes), a list of 4 (80 bytes) overwrites the
        // start and the capacity stays 120; the draw call's count keeps the old tail from being
        // drawn.
        if (bytes > slot.capacityBytes) {
            slot.capacityBytes = bytes;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), drawn.data(),
                         GL_DYNAMIC_DRAW);
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), drawn.data());
        }
        // The copy must follow every upload, or a later comparison would match vertices that the
        // buffer no longer holds.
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
        // The sizes are compared first, so memcmp stays within both lists. Callers pass no empty
        // list, so a slot that holds nothing cannot match.
        return slot.held.size() == drawn.size() &&
               std::memcmp(slot.held.data(), drawn.data(), drawn.size() * sizeof(Vertex)) == 0;
    }

    // A slot with the same vertices wins at once, whatever its age. Otherwise the lowest lastUse
    // is chosen, and a tie keeps the earlier slot: the first list goes to slot 0, a different
    // second one to slot 1.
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

// What glPushAttrib saves of the state the kit changes under it.
struct SavedAttributes {
    // These four are saved and restored together, whatever mask pushAttrib() is given.
    GLboolean scissorTest, depthMask;
    GLint stencilMask;
    GLfloat depthClear;
};

// The product a * b applies b to a vertex first, then a. It is built in a matrix of its own, so a
// caller may assign it to one of the operands.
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

// The caller owns the shader returned, also after a failed compile, which is only logged.
GLuint compile(GLenum type, const char* text) {
    const GLuint shader = glCreateShader(type);
    (glShaderSource)(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) ofLog(OF_LOG_ERROR, "the kit's drawing program failed to compile");
    return shader;
}

// Locations bound here take effect at the next link, so this must come before it. Fixed locations
// let the one vertex layout serve the kit's program and the application's programs alike.
void bindAttributes(GLuint program) {
    glBindAttribLocation(program, kOfEsAttributePosition, kOfEsPositionName);
    glBindAttribLocation(program, kOfEsAttributeTexCoord, kOfEsTexCoordName);
    glBindAttribLocation(program, kOfEsAttributeColor, kOfEsColorName);
}

// Looks at no more than the first 8 attached shaders.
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

namespace ofCoreDraw {

// The emulated state of one GL context, together with the GL objects used to draw it. Its
// constructor and destructor make GL calls, so that context must be current for both.
class Context {
public:
    Context() {
        // Kept for the Context's whole life, because link() lends it to programs that have no
        // vertex stage. The fragment stage is needed for this one link only.
        vertexStage_ = compile(GL_VERTEX_SHADER, ofEsDefaultVertexStage());
        const GLuint fragment = compile(GL_FRAGMENT_SHADER, kitFragmentStage);
        program_ = glCreateProgram();
        glAttachShader(program_, vertexStage_);
        glAttachShader(program_, fragment);
        bindAttributes(program_);
        (glLinkProgram)(program_);
        glDetachShader(program_, fragment);
        glDeleteShader(fragment);
        matrixLocation_ = glGetUniformLocation(program_, kOfEsMatrixName);
        texturingLocation_ = glGetUniformLocation(program_, "ofTexturing");
        alphaTestLocation_ = glGetUniformLocation(program_, "ofAlphaTest");
        alphaReferenceLocation_ = glGetUniformLocation(program_, "ofAlphaReference");
        (glUseProgram)(program_);
        // A uniform is set on the program in use, hence the glUseProgram calls around it. The
        // sampler stays on unit 0 from here on.
        glUniform1i(glGetUniformLocation(program_, "ofTexture"), 0);
        (glUseProgram)(0);

        vertices_.reserve(kReservedVertices);
        triangles_.reserve(kReservedVertices);
        projectionStack_.reserve(32);
        modelViewStack_.reserve(32);
    }

    ~Context() {
        (glDeleteProgram)(program_);
        glDeleteShader(vertexStage_);
    }

    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    void begin(GLenum mode) {
        primitive_ = mode;
        vertices_.clear();
    }
    // Takes the texture coordinates set last, so texCoord() comes before the vertex it is meant
    // for. They carry over to later vertices and primitives until changed.
    void vertex(float x, float y, float z) { vertices_.push_back({x, y, z, s_, t_}); }
    void texCoord(float s, float t) {
        s_ = s;
        t_ = t;
    }
    // The ES GL has no quads, so they are drawn as triangles. A primitive that yields no vertices
    // draws nothing.
    void end() {
        const std::vector<Vertex>& drawn = primitive_ == GL_QUADS ? quadsAsTriangles() : vertices_;
        if (!drawn.empty()) draw(primitive_ == GL_QUADS ? GL_TRIANGLES : primitive_, drawn);
    }

    // Read once per draw: the colour in force at end() covers the whole primitive.
    std::array<float, 4> color{1, 1, 1, 1};
    GLenum matrixMode = GL_MODELVIEW;
    // Any mode other than GL_PROJECTION reaches the model-view matrix.
    Matrix& matrix() { return matrixMode == GL_PROJECTION ? projection_ : modelView_; }
    void pushMatrix() {
        (matrixMode == GL_PROJECTION ? projectionStack_ : modelViewStack_).push_back(matrix());
    }
    void popMatrix() {
        std::vector<Matrix>& stack =
            matrixMode == GL_PROJECTION ? projectionStack_ : modelViewStack_;
        // A pop without a matching push leaves the matrix as it is.
        if (stack.empty()) return;
        matrix() = stack.back();
        stack.pop_back();
    }

    bool rectangleTexturing = false, texturing2d = false, alphaTest = false;
    GLenum alphaFunction = GL_ALWAYS;
    float alphaReference = 0;
    float depthClear = 1;
    GLint environmentMode = GL_MODULATE;
    // The program the application has in use; 0 means that draw() uses the kit's own.
    GLuint userProgram = 0;
    std::vector<SavedAttributes> savedAttributes;

    // A program linked without a vertex stage gets the kit's for its link.
    void link(GLuint program) {
        const bool ownStage = hasVertexStage(program);
        if (!ownStage) glAttachShader(program, vertexStage_);
        bindAttributes(program);
        (glLinkProgram)(program);
        // Detached again, so that the program keeps only its own shaders and a later link makes
        // the same choice.
        if (!ownStage) glDetachShader(program, vertexStage_);
        // A new link may move the uniform, so the old location is dropped before the new one is
        // stored. This also keeps one entry per program.
        forget(program);
        programMatrices_.push_back({program, glGetUniformLocation(program, kOfEsMatrixName)});
    }
    void forget(GLuint program) {
        for (auto known = programMatrices_.begin(); known != programMatrices_.end(); ++known) {
            if (known->first == program) {
                programMatrices_.erase(known);
                // Erasing invalidates the iterator, and there is no second entry to look for.
                return;
            }
        }
    }

private:
    const std::vector<Vertex>& quadsAsTriangles() {
        triangles_.clear();
        // Corners 0, 1, 2 and 0, 2, 3 keep the quad's winding. 8 vertices become 12; with 10, the
        // last two form no whole quad and are left out.
        for (size_t quad = 0; quad + 3 < vertices_.size(); quad += 4) {
            for (size_t corner : {0, 1, 2, 0, 2, 3}) triangles_.push_back(vertices_[quad + corner]);
        }
        return triangles_;
    }

    // Gives -1 for a program that did not go through link() or has no such uniform; the GL ignores
    // a uniform set at -1.
    GLint userMatrixLocation() const {
        for (const auto& [program, location] : programMatrices_) {
            if (program == userProgram) return location;
        }
        return -1;
    }

    int texturing() const {
        // The rectangle target wins when both are enabled, as in fixed-function GL.
        if (rectangleTexturing) return TexelCoordinates;
        return texturing2d ? NormalisedCoordinates : Untextured;
    }

    // The matrices are combined here, at the draw, so changes made between begin() and end() count
    // too. An application's program is already in use and receives only the matrix and the
    // attributes; the texturing and alpha-test uniforms belong to the kit's program.
    void draw(GLenum mode, const std::vector<Vertex>& drawn) {
        vertexBuffers_.bind(drawn);
        const Matrix transform = multiply(projection_, modelView_);
        if (userProgram) {
            glUniformMatrix4fv(userMatrixLocation(), 1, GL_FALSE, transform.data());
        } else {
            (glUseProgram)(program_);
            glUniformMatrix4fv(matrixLocation_, 1, GL_FALSE, transform.data());
            glUniform1i(texturingLocation_, texturing());
            // Fragments are tested for GL_GREATER alone; under the default GL_ALWAYS the test
            // would pass them all anyway.
            glUniform1i(alphaTestLocation_, alphaTest && alphaFunction == GL_GREATER);
            glUniform1f(alphaReferenceLocation_, alphaReference);
        }
        // No array is enabled at this location, so each vertex gets this constant value.
        glVertexAttrib4f(kOfEsAttributeColor, color[0], color[1], color[2], color[3]);
        glDrawArrays(mode, 0, static_cast<GLsizei>(drawn.size()));
        // Back to no program, which is what userProgram 0 tells the rest of the code.
        if (!userProgram) (glUseProgram)(0);
        glBindVertexArray(0);
    }

    GLuint vertexStage_ = 0, program_ = 0;
    VertexBuffers vertexBuffers_;
    GLint matrixLocation_ = -1, texturingLocation_ = -1;
    GLint alphaTestLocation_ = -1, alphaReferenceLocation_ = -1;
    GLenum primitive_ = GL_TRIANGLES;
    float s_ = 0, t_ = 0;
    // Both lists are cleared and refilled rather than made anew, so their storage is reused from
    // draw to draw.
    std::vector<Vertex> vertices_, triangles_;
    Matrix projection_ = identity, modelView_ = identity;
    std::vector<Matrix> projectionStack_, modelViewStack_;
    // Each linked program with the location of its matrix uniform, looked up once per link instead
    // of at each draw.
    std::vector<std::pair<GLuint, GLint>> programMatrices_;
};

// Context is defined only in this source file, so a unique_ptr held elsewhere needs this deleter
// to destroy it.
void ContextDeleter::operator()(Context* context) const {
    delete context;
}

std::unique_ptr<Context, ContextDeleter> makeContext() {
    return std::unique_ptr<Context, ContextDeleter>(new Context);
}

namespace {

// The context the kit draws in; none before a window has made one (nothing is drawn then).
Context* current() {
    kitDetail::ContextResources* resources = kitDetail::currentContextResources();
    return resources ? resources->coreDraw() : nullptr;
}

}  // namespace

void begin(GLenum mode) {
    if (Context* c = current()) c->begin(mode);
}
void end() {
    if (Context* c = current()) c->end();
}
void vertex(float x, float y, float z) {
    if (Context* c = current()) c->vertex(x, y, z);
}
void texCoord(float s, float t) {
    if (Context* c = current()) c->texCoord(s, t);
}
void color(float r, float g, float b, float a) {
    if (Context* c = current()) c->color = {r, g, b, a};
}
void matrixMode(GLenum mode) {
    if (Context* c = current()) c->matrixMode = mode;
}
void pushMatrix() {
    if (Context* c = current()) c->pushMatrix();
}
void popMatrix() {
    if (Context* c = current()) c->popMatrix();
}
void loadMatrix(const float* columnMajor) {
    // Reads exactly 16 floats, replacing the matrix that the current mode selects.
    if (Context* c = current()) std::copy(columnMajor, columnMajor + 16, c->matrix().begin());
}
void loadIdentity() {
    if (Context* c = current()) c->matrix() = identity;
}
// The step is multiplied on the right, so it acts on vertices before what the matrix already
// holds: after scale(2, 2, 2), translate(3, 0, 0) takes x = 1 to (1 + 3) * 2 = 8.
void translate(float x, float y, float z) {
    if (Context* c = current()) {
        Matrix step = identity;
        step[12] = x;
        step[13] = y;
        step[14] = z;
        c->matrix() = multiply(c->matrix(), step);
    }
}
// Also multiplied on the right: after translate(3, 0, 0), scale(2, 2, 2) takes x = 1 to 1 * 2 + 3
// = 5.
void scale(float x, float y, float z) {
    if (Context* c = current()) {
        Matrix step = identity;
        step[0] = x;
        step[5] = y;
        step[10] = z;
        c->matrix() = multiply(c->matrix(), step);
    }
}
void texEnv(GLint mode) {
    if (Context* c = current()) c->environmentMode = mode;
}
GLint texEnvMode() {
    Context* c = current();
    // Without a Context, the answer is the value that a new one starts with.
    return c ? c->environmentMode : GL_MODULATE;
}
void alphaFunc(GLenum function, float reference) {
    if (Context* c = current()) {
        c->alphaFunction = function;
        c->alphaReference = reference;
    }
}

// As the GL keeps it, clamped to [0, 1].
void clearDepth(float depth) {
    const float clamped = std::clamp(depth, 0.f, 1.f);
    // The copy is what getFloatv() and pushAttrib() read, so it must change together with the GL's
    // value.
    if (Context* c = current()) c->depthClear = clamped;
    (glClearDepthf)(clamped);
}

void pushAttrib(GLbitfield) {
    Context* c = current();
    if (!c) return;
    SavedAttributes saved{};
    saved.scissorTest = (glIsEnabled)(GL_SCISSOR_TEST);
    (glGetBooleanv)(GL_DEPTH_WRITEMASK, &saved.depthMask);
    (glGetIntegerv)(GL_STENCIL_WRITEMASK, &saved.stencilMask);
    // Taken from the copy, while the three values above are asked of the GL.
    saved.depthClear = c->depthClear;
    c->savedAttributes.push_back(saved);
}

void popAttrib() {
    Context* c = current();
    // A pop without a matching push changes nothing.
    if (!c || c->savedAttributes.empty()) return;
    const SavedAttributes saved = c->savedAttributes.back();
    c->savedAttributes.pop_back();
    if (saved.scissorTest) {
        (glEnable)(GL_SCISSOR_TEST);
    } else {
        (glDisable)(GL_SCISSOR_TEST);
    }
    glDepthMask(saved.depthMask);
    glStencilMask(static_cast<GLuint>(saved.stencilMask));
    // Goes through clearDepth(), so that the copy and the GL are both restored.
    clearDepth(saved.depthClear);
}

namespace {

// The fixed-function switches the drawing path keeps; null for the GL's own.
bool* switchFor(Context* c, GLenum capability) {
    // Null therefore has two meanings, no Context or a capability of the GL's own; callers tell
    // them apart with isKeptSwitch().
    if (!c) return nullptr;
    switch (capability) {
        case GL_TEXTURE_RECTANGLE:
            return &c->rectangleTexturing;
        case GL_TEXTURE_2D:
            return &c->texturing2d;
        case GL_ALPHA_TEST:
            return &c->alphaTest;
        default:
            return nullptr;
    }
}

// Must name the same capabilities as switchFor(). One missing here would be passed to the ES GL
// when there is no Context, and the ES GL rejects these names as invalid.
bool isKeptSwitch(GLenum capability) {
    return capability == GL_TEXTURE_RECTANGLE || capability == GL_TEXTURE_2D ||
           capability == GL_ALPHA_TEST;
}

}  // namespace

// A kept switch only changes a flag, which the next draw reads. Without a Context it is dropped,
// not passed on.
void enable(GLenum capability) {
    if (bool* kept = switchFor(current(), capability)) {
        *kept = true;
    } else if (!isKeptSwitch(capability)) {
        (glEnable)(capability);
    }
}

void disable(GLenum capability) {
    if (bool* kept = switchFor(current(), capability)) {
        *kept = false;
    } else if (!isKeptSwitch(capability)) {
        (glDisable)(capability);
    }
}

GLboolean isEnabled(GLenum capability) {
    if (bool* kept = switchFor(current(), capability)) return *kept ? GL_TRUE : GL_FALSE;
    // A kept switch reads as off while there is no Context.
    return isKeptSwitch(capability) ? GL_FALSE : (glIsEnabled)(capability);
}

void getIntegerv(GLenum name, GLint* values) {
    Context* c = current();
    // The ES GL has no alpha test, so this query is answered here.
    if (name == GL_ALPHA_TEST_FUNC) {
        *values = c ? static_cast<GLint>(c->alphaFunction) : GL_ALWAYS;
        return;
    }
    (glGetIntegerv)(name, values);
}

void getFloatv(GLenum name, GLfloat* values) {
    Context* c = current();
    if (name == GL_ALPHA_TEST_REF) {
        *values = c ? c->alphaReference : 0.f;
        return;
    }
    // The kit reads it back at every clear of a framebuffer without a depth buffer, and a
    // query the browser's GL answers waits for all the drawing asked for before it.
    if (name == GL_DEPTH_CLEAR_VALUE && c) {
        *values = c->depthClear;
        return;
    }
    (glGetFloatv)(name, values);
}

void useProgram(GLuint program) {
    // Recorded so that draw() leaves the application's program in place; program 0 hands drawing
    // back to the kit's.
    if (Context* c = current()) c->userProgram = program;
    (glUseProgram)(program);
}

void linkProgram(GLuint program) {
    if (Context* c = current()) {
        c->link(program);
    } else {
        (glLinkProgram)(program);
    }
}

void deleteProgram(GLuint program) {
    if (Context* c = current()) {
        // The GL may give the same name to a later program, which must not inherit this one's
        // matrix location.
        c->forget(program);
        // Draws after this use the kit's program again.
        if (c->userProgram == program) c->userProgram = 0;
    }
    (glDeleteProgram)(program);
}

// The pieces are joined first, so that the rewriting sees the whole source. As in the GL, a piece
// without a length, or with a negative one, runs to its terminating null.
void shaderSource(GLuint shader, GLsizei count, const GLchar* const* texts, const GLint* lengths) {
    std::string text;
    for (GLsizei i = 0; i < count; ++i) {
        if (lengths && lengths[i] >= 0) {
            text.append(texts[i], static_cast<size_t>(lengths[i]));
        } else {
            text.append(texts[i]);
        }
    }
    // The stage comes from the shader object; anything but a vertex shader is rewritten as a
    // fragment shader.
    GLint type = 0;
    glGetShaderiv(shader, GL_SHADER_TYPE, &type);
    const std::string lowered = ofLowerShaderToEs3(
        text, type == GL_VERTEX_SHADER ? ofShaderStageKind::Vertex : ofShaderStageKind::Fragment);
    // Points into lowered, which lives until the call returns; the GL copies the text during it.
    const char* loweredText = lowered.c_str();
    (glShaderSource)(shader, 1, &loweredText, nullptr);
}

}  // namespace ofCoreDraw
