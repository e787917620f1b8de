#pragma once

#include <string>

// Program texts as the kit's programs are written (the framework's dialect: GLSL 1.20
// with rectangle samplers, gl_TexCoord[0] and gl_FragColor; or plain "#version 330"
// GLSL), lowered to GLSL ES 3.00 for a GLES 3 / WebGL 2 context. A pure function of the
// text: line numbers stay those of the text as written, so the compiler's messages point
// at the author's lines.
//
// Rectangle samplers become 2-D samplers still addressed in texels: a read at texel
// coordinates p divides p by the texture's size. In the framework's dialect a fragment
// stage reads its texture coordinate and colour from the kit's vertex stage
// (ofEsDefaultVertexStage) and writes one colour; a vertex stage reads the position,
// texture coordinate and colour attributes the kit's drawing path feeds (ofEsAttribute*).
// Declarations and helpers are added only for what the text uses.
enum class ofShaderStageKind { Vertex, Fragment };

std::string ofLowerShaderToEs3(const std::string& text, ofShaderStageKind stage);

// The vertex stage the kit gives a program that has none, in GLSL ES 3.00: the position
// through the model-view-projection matrix, the texture coordinate and colour passed on.
const char* ofEsDefaultVertexStage();

// The attribute names and locations the kit's drawing path feeds, and the matrix uniform.
constexpr unsigned kOfEsAttributePosition = 0;
constexpr unsigned kOfEsAttributeTexCoord = 1;
constexpr unsigned kOfEsAttributeColor = 2;
constexpr const char* kOfEsPositionName = "ofVertex";
constexpr const char* kOfEsTexCoordName = "ofMultiTexCoord0";
constexpr const char* kOfEsColorName = "ofInColor";
constexpr const char* kOfEsMatrixName = "ofModelViewProjectionMatrix";
