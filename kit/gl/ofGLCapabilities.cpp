/*
 * Checks a current GL context against a fixed list of needs and reads its size limits. Each need
 * is met by the core version or by one of its extensions, and the names of those that fail are
 * joined into one failure sentence.
 */
#include "ofGLCapabilities.h"

#include <vector>

#include "ofGL.h"

namespace {

struct Capability {
    const char* name;
    // The GL version (major * 10 + minor) that has it in its core, and the extensions
    // that offer it before that.
    int coreSince;
    std::vector<const char*> extensions;
};

// An empty extension list leaves the version as the sole way to pass.
bool offers(const Capability& capability, int version) {
    if (version >= capability.coreSince) return true;
    for (const char* extension : capability.extensions) {
        if (epoxy_has_gl_extension(extension)) return true;
    }
    return false;
}

}  // namespace

std::string ofMissingGLCapabilities() {
    const std::vector<Capability> needed = {
        {"GLSL fragment programs", 20, {}},
        {"rectangle textures", 31, {"GL_ARB_texture_rectangle", "GL_EXT_texture_rectangle"}},
        {"float textures", 30, {"GL_ARB_texture_float"}},
        {"framebuffer objects", 30, {"GL_ARB_framebuffer_object", "GL_EXT_framebuffer_object"}},
    };
    const int version = epoxy_gl_version();
    std::string missing;
    for (const Capability& capability : needed) {
        if (offers(capability, version)) continue;
        // Two gaps read "float textures, framebuffer objects".
        missing += (missing.empty() ? "" : ", ") + std::string(capability.name);
    }
    if (missing.empty()) return missing;
    // glGetString gives null on failure, which std::string must not be built from.
    const char* versionText = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return "the GL (" + std::string(versionText ? versionText : "of unknown version") +
           ") lacks what the kit needs: " + missing;
}

ofGLLimits ofGetGLLimits() {
    ofGLLimits limits;
    // GL_MAX_VIEWPORT_DIMS writes two integers, width then height. A limit the context rejects
    // keeps its starting 0.
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.texture);
    glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE, &limits.rectangleTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limits.renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    limits.viewportWidth = viewport[0];
    limits.viewportHeight = viewport[1];
    return limits;
}
