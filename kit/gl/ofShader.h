#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ofGL.h"

class ofTexture;

// A GLSL program built from fragment-shader text, with no vertex program: vertex
// processing stays fixed-function. Uniform names are resolved on every call (through
// a per-program cache that gives the same answers); a name the program does not use
// is ignored, and every call does nothing while the program is not loaded.
class ofShader {
public:
    ofShader() = default;
    ~ofShader();
    ofShader(ofShader&& other) noexcept;
    ofShader& operator=(ofShader&& other) noexcept;
    ofShader(const ofShader&) = delete;
    ofShader& operator=(const ofShader&) = delete;

    // Compiles the text exactly as passed. On success the shader is kept for the next
    // link; on failure the compiler's messages are logged and nothing is kept.
    bool setupShaderFromSource(GLenum type, const std::string& source);
    // True when the program holds a compiled shader. A link failure is only logged
    // (the program then stays unusable); no compiled shader at all gives false.
    bool linkProgram();
    void unload();

    bool isLoaded() const { return linked; }
    GLuint getProgram() const { return program; }

    void begin() const;
    void end() const;

    // Binds the texture on its own target to the unit, points the sampler at the
    // unit, and leaves unit 0 active.
    void setUniformTexture(const char* name, const ofTexture& texture, int unit) const;
    void setUniform1f(const char* name, float value) const;
    void setUniform2f(const char* name, float a, float b) const;

private:
    GLint location(const char* name) const;

    GLuint program = 0;
    std::vector<GLuint> shaders;
    bool linked = false;
    mutable std::vector<std::pair<std::string, GLint>> locations;
};
