#include "KelvraSamplerLowering.h"

#include <cctype>

namespace {

struct Renaming {
    const char* from;
    const char* to;
};

constexpr Renaming kRenamings[] = {
    {"sampler2D", "sampler2DRect"},       {"texture", "kelvraTexture"},
    {"texture2D", "kelvraTexture"},       {"textureLod", "kelvraTextureLod"},
    {"texture2DLod", "kelvraTextureLod"}, {"textureGrad", "kelvraTextureGrad"},
    {"texelFetch", "kelvraTexelFetch"},   {"textureSize", "kelvraTextureSize"},
};

bool isWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

}  // namespace

std::string kelvraLowerSamplers(const std::string& line) {
    std::string lowered;
    lowered.reserve(line.size() + 16);
    for (size_t at = 0; at < line.size();) {
        if (!isWordCharacter(line[at])) {
            lowered += line[at++];
            continue;
        }
        size_t end = at;
        while (end < line.size() && isWordCharacter(line[end])) ++end;
        const std::string word = line.substr(at, end - at);
        const char* replacement = word.c_str();
        for (const Renaming& renaming : kRenamings) {
            if (word == renaming.from) replacement = renaming.to;
        }
        lowered += replacement;
        at = end;
    }
    return lowered;
}

std::string kelvraSamplerHelpers(int version) {
    // Before 1.40 a rectangle texture is read with texture2DRect only.
    const std::string read = version >= 140 ? "texture" : "texture2DRect";
    std::string helpers =
        "vec2 kelvraTexels(sampler2DRect s, vec2 uv) { return uv * vec2(textureSize(s)); }\n"
        "vec4 kelvraTexture(sampler2DRect s, vec2 uv) { return " +
        read +
        "(s, kelvraTexels(s, uv)); }\n"
        "vec4 kelvraTexture(sampler2DRect s, vec2 uv, float bias) { return " +
        read +
        "(s, kelvraTexels(s, uv)); }\n"
        "vec4 kelvraTextureLod(sampler2DRect s, vec2 uv, float lod) { return " +
        read +
        "(s, kelvraTexels(s, uv)); }\n"
        "vec4 kelvraTextureGrad(sampler2DRect s, vec2 uv, vec2 dx, vec2 dy) { return " +
        read +
        "(s, kelvraTexels(s, uv)); }\n"
        "ivec2 kelvraTextureSize(sampler2DRect s, int lod) { return textureSize(s); }\n"
        "vec4 kelvraTexture(samplerCube cube, vec3 d) { return texture(cube, d); }\n";
    helpers += version >= 140 ? "vec4 kelvraTexelFetch(sampler2DRect s, ivec2 p, int lod) { return "
                                "texelFetch(s, p); }\n"
                              : "vec4 kelvraTexelFetch(sampler2DRect s, ivec2 p, int lod) { return "
                                "texture2DRect(s, vec2(p) + 0.5); }\n";
    return helpers;
}
