#pragma once

#include <string>
#include <vector>

#include "KelvraProgramSource.h"

// A "uniform TYPE NAME;" line of the user's own in a program, with the range its comment on
// the same line gives ("uniform float gain; // 0.0 .. 10.0"), if any.
struct DeclaredUniform {
    std::string name;
    std::string type;
    bool hasRange = false;
    float minimum = 0, maximum = 0;
};

// Whether the format sets this uniform itself every frame (time, resolution, iTime,
// RENDERSIZE, u_time, a picture's sampler, ...), so that no value given for it would last.
bool isFormatBuiltIn(KelvraProgramFormat format, const std::string& name);

// The range a comment gives: "// MIN .. MAX", any words after it left for the reader. False
// for any other comment, and for a range that is empty or upside down.
bool parseRangeComment(const std::string& comment, float& minimum, float& maximum);

// The user's own uniforms, as the pass texts have them, in the order they first appear:
// neither samplers nor the uniforms the format sets itself.
std::vector<DeclaredUniform> findDeclaredUniforms(const KelvraProgramSource& source);
