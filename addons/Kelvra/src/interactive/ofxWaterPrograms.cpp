#include "ofxWaterPrograms.h"

namespace {

constexpr char kSimulationText[] =
    "uniform sampler2DRect backbuffer; uniform sampler2DRect tex0; uniform sampler2DRect "
    "tex1; uniform sampler2DRect tex2; uniform float damping; vec2 offset[4]; void main(){ "
    "vec2 st = gl_TexCoord[0].st; offset[0] = vec2(-1.0, 0.0); offset[1] = vec2(1.0, 0.0); "
    "offset[2] = vec2(0.0, 1.0); offset[3] = vec2(0.0, -1.0); vec3 sum = vec3(0.0, 0.0, 0.0); "
    "for (int i = 0; i < 4 ; i++){ sum += texture2DRect(tex0, st + offset[i]).rgb; } sum = "
    "(sum / 2.0) - texture2DRect(backbuffer, st).rgb; sum *= damping; gl_FragColor = "
    "vec4(sum, 1.0); }";

constexpr char kRenderText[] =
    "uniform sampler2DRect tex0; uniform sampler2DRect tex1; void main(){ vec2 st = "
    "gl_TexCoord[0].st; float offsetX = texture2DRect(tex1, st + vec2(-1.0, 0.0)).r - "
    "texture2DRect(tex1, st + vec2(1.0, 0.0)).r; float offsetY = texture2DRect(tex1, st + "
    "vec2(0.0,- 1.0)).r - texture2DRect(tex1, st + vec2(0.0, 1.0)).r; float shading = "
    "offsetX; vec4 pixel = texture2DRect(tex0, st + vec2(offsetX, offsetY)); pixel.r += "
    "shading; pixel.g += shading; pixel.b += shading; gl_FragColor = pixel; }";

constexpr char kScaledRenderText[] =
    "uniform sampler2DRect tex0; uniform sampler2DRect tex1; uniform vec2 fieldScale;\n"
    "float heightAt(vec2 st) { return texture2DRect(tex1, st * fieldScale).r; }\n"
    "void main() {\n"
    "    vec2 st = gl_TexCoord[0].st;\n"
    "    float offsetX = heightAt(st + vec2(-1.0, 0.0)) - heightAt(st + vec2(1.0, 0.0));\n"
    "    float offsetY = heightAt(st + vec2(0.0, -1.0)) - heightAt(st + vec2(0.0, 1.0));\n"
    "    float shading = offsetX;\n"
    "    vec4 pixel = texture2DRect(tex0, st + vec2(offsetX, offsetY));\n"
    "    pixel.r += shading; pixel.g += shading; pixel.b += shading;\n"
    "    gl_FragColor = pixel;\n"
    "}\n";

// The texts are kept character for character; a lost or doubled space at a line split
// above changes the length.
static_assert(sizeof(kSimulationText) - 1 == 528, "simulation text is 528 characters");
static_assert(sizeof(kRenderText) - 1 == 481, "render text is 481 characters");

}  // namespace

const char* const ofxWaterSimulationText = kSimulationText;
const char* const ofxWaterRenderText = kRenderText;
const char* const ofxWaterScaledRenderText = kScaledRenderText;
