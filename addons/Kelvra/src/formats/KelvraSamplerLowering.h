#pragma once

#include <string>

// The framework's pictures and buffers are rectangle textures, addressed in texels, which
// a sampler2D cannot read (it would read black). Programs written for sampler2D are
// lowered, line by line: the type sampler2D becomes sampler2DRect and the calls that read
// or measure a texture (texture, texture2D, textureLod, texture2DLod, textureGrad,
// texelFetch, textureSize) become calls of the same arguments to helpers that take
// normalized coordinates to texels. Only whole words change, so a line keeps its number.
std::string kelvraLowerSamplers(const std::string& line);

// The helpers the lowered calls need, for a program of GLSL `version`, 130 or later (the
// first with textureSize for rectangle textures; readers raise earlier ones to 130).
std::string kelvraSamplerHelpers(int version);
