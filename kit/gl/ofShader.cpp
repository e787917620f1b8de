#include "ofShader.h"

#include <cstring>
#include <string>
#include <utility>

#include "../utils/ofLog.h"
#include "ofTexture.h"

namespace {

template <typename GetLength, typename GetLog>
std::string infoLog(GLuint object, GetLength getLength, GetLog getLog) {
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) getLog(object, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

const char* stageName(GLenum type) {
    return type == GL_FRAGMENT_SHADER ? "fragment" : type == GL_VERTEX_SHADER ? "vertex" : "";
}

}  // namespace

ofShader::~ofShader() {
    unload();
}

ofShader::ofShader(ofShader&& other) noexcept {
    *this = std::move(other);
}

ofShader& ofShader::operator=(ofShader&& other) noexcept {
    if (this != &other) {
        unload();
        std::swap(program, other.program);
        std::swap(shaders, other.shaders);
        std::swap(linked, other.linked);
        std::swap(locations, other.locations);
    }
    return *this;
}

bool ofShader::setupShaderFromSource(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        ofLog(OF_LOG_ERROR, std::string("ofShader: ") + stageName(type) +
                                " shader failed to compile:\n" +
                                infoLog(shader, glGetShaderiv, glGetShaderInfoLog));
        glDeleteShader(shader);
        return false;
    }
    if (program == 0) program = glCreateProgram();
    glAttachShader(program, shader);
    shaders.push_back(shader);
    return true;
}

bool ofShader::linkProgram() {
    if (shaders.empty()) {
        ofLog(OF_LOG_ERROR, "ofShader: nothing to link, no shader has compiled");
        return false;
    }
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    linked = status == GL_TRUE;
    locations.clear();
    if (!linked) {
        ofLog(OF_LOG_ERROR, "ofShader: program failed to link:\n" +
                                infoLog(program, glGetProgramiv, glGetProgramInfoLog));
    }
    return true;
}

void ofShader::unload() {
    for (GLuint shader : shaders) glDeleteShader(shader);
    shaders.clear();
    if (program != 0) glDeleteProgram(program);
    program = 0;
    linked = false;
    locations.clear();
}

void ofShader::begin() const {
    if (linked) glUseProgram(program);
}

void ofShader::end() const {
    if (linked) glUseProgram(0);
}

GLint ofShader::location(const char* name) const {
    for (const auto& [known, where] : locations) {
        if (std::strcmp(known.c_str(), name) == 0) return where;
    }
    const GLint where = glGetUniformLocation(program, name);
    locations.emplace_back(name, where);
    return where;
}

void ofShader::setUniformTexture(const char* name, const ofTexture& texture, int unit) const {
    if (!linked) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(texture.getTextureTarget(), texture.getTextureId());
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(location(name), unit);
}

void ofShader::setUniform1f(const char* name, float value) const {
    if (linked) glUniform1f(location(name), value);
}

void ofShader::setUniform2f(const char* name, float a, float b) const {
    if (linked) glUniform2f(location(name), a, b);
}
