#include "ofFloatClear.h"

#include <array>
#include <string>

#include "../utils/ofLog.h"

namespace {

constexpr char kVertexText[] =
    "#version 120\n"
    "attribute vec2 corner;\n"
    "void main() { gl_Position = vec4(corner, 0.0, 1.0); }\n";

constexpr char kFragmentText[] =
    "#version 120\n"
    "uniform vec4 colour;\n"
    "void main() { gl_FragColor = colour; }\n";

// One triangle whose inside holds the whole of clip space's square.
constexpr std::array<float, 6> kTriangleCorners = {-1.f, -1.f, 3.f, -1.f, -1.f, 3.f};
constexpr GLuint kCornerAttribute = 0;

// What would change or drop the drawn fragments where glClear writes every pixel.
constexpr GLenum kSwitchedOff[] = {GL_BLEND,           GL_DEPTH_TEST,     GL_STENCIL_TEST,
                                   GL_ALPHA_TEST,      GL_CULL_FACE,      GL_COLOR_LOGIC_OP,
                                   GL_POLYGON_STIPPLE, GL_POLYGON_SMOOTH, GL_RASTERIZER_DISCARD};
constexpr int kLargestClipPlaneCount = 32;

ofShaderObjectHandle compiled(GLenum type, const char* text) {
    ofShaderObjectHandle shader(glCreateShader(type));
    glShaderSource(shader.get(), 1, &text, nullptr);
    glCompileShader(shader.get());
    GLint status = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) ofLog(OF_LOG_ERROR, "ofFloatClear: the clear's program did not compile");
    return shader;
}

// The enables the clear switches off, and back on afterwards where they were on.
class SwitchedOff {
public:
    SwitchedOff(GLint clipPlanes) {
        for (GLenum capability : kSwitchedOff) switchOff(capability);
        for (GLint plane = 0; plane < clipPlanes; ++plane) switchOff(GL_CLIP_PLANE0 + plane);
    }
    ~SwitchedOff() {
        for (int i = 0; i < count_; ++i) glEnable(wereOn_[i]);
    }
    SwitchedOff(const SwitchedOff&) = delete;
    SwitchedOff& operator=(const SwitchedOff&) = delete;

private:
    void switchOff(GLenum capability) {
        if (!glIsEnabled(capability)) return;
        glDisable(capability);
        wereOn_[count_++] = capability;
    }

    std::array<GLenum, std::size(kSwitchedOff) + kLargestClipPlaneCount> wereOn_{};
    int count_ = 0;
};

}  // namespace

ofFloatClear::ofFloatClear() {
    const ofShaderObjectHandle vertex = compiled(GL_VERTEX_SHADER, kVertexText);
    const ofShaderObjectHandle fragment = compiled(GL_FRAGMENT_SHADER, kFragmentText);
    program_ = ofProgramHandle(glCreateProgram());
    glAttachShader(program_.get(), vertex.get());
    glAttachShader(program_.get(), fragment.get());
    glBindAttribLocation(program_.get(), kCornerAttribute, "corner");
    glLinkProgram(program_.get());
    glDetachShader(program_.get(), vertex.get());
    glDetachShader(program_.get(), fragment.get());
    colourLocation_ = glGetUniformLocation(program_.get(), "colour");

    GLint arrayBuffer = 0, vertexArray = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    corners_ = ofBufferHandle::create();
    vertexArray_ = ofVertexArrayHandle::create();
    glBindVertexArray(vertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, corners_.get());
    glBufferData(GL_ARRAY_BUFFER, sizeof(kTriangleCorners), kTriangleCorners.data(),
                 GL_STATIC_DRAW);
    glVertexAttribPointer(kCornerAttribute, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(kCornerAttribute);
    glBindVertexArray(static_cast<GLuint>(vertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));

    glGetIntegerv(GL_MAX_CLIP_PLANES, &clipPlanes_);
    if (clipPlanes_ > kLargestClipPlaneCount) clipPlanes_ = kLargestClipPlaneCount;
}

bool ofFloatClear::drawsClearsOf(int internalFormat) {
    return internalFormat == GL_RGBA32F;
}

void ofFloatClear::clear(float r, float g, float b, float a, int width, int height) const {
    GLint program = 0, vertexArray = 0, clamping = GL_FALSE;
    std::array<GLint, 4> viewport{};
    std::array<GLint, 2> polygonModes{};
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    glGetIntegerv(GL_POLYGON_MODE, polygonModes.data());
    glGetIntegerv(GL_CLAMP_FRAGMENT_COLOR, &clamping);
    const bool filled = polygonModes[0] == GL_FILL && polygonModes[1] == GL_FILL;
    {
        const SwitchedOff switchedOffDuringTheClear(clipPlanes_);
        if (!filled) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        if (clamping != GL_FALSE) glClampColor(GL_CLAMP_FRAGMENT_COLOR, GL_FALSE);
        glViewport(0, 0, width, height);
        glUseProgram(program_.get());
        glUniform4f(colourLocation_, r, g, b, a);
        glBindVertexArray(vertexArray_.get());
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindVertexArray(static_cast<GLuint>(vertexArray));
    glUseProgram(static_cast<GLuint>(program));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (clamping != GL_FALSE) glClampColor(GL_CLAMP_FRAGMENT_COLOR, static_cast<GLenum>(clamping));
    if (!filled) {
        glPolygonMode(GL_FRONT, static_cast<GLenum>(polygonModes[0]));
        glPolygonMode(GL_BACK, static_cast<GLenum>(polygonModes[1]));
    }
}
