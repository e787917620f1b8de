#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ofShader;

// What kind of value a parameter holds, which decides how many components it has, which
// numbers it takes and how it reaches a program's uniform.
enum class KelvraParameterType {
    Float,    // 1 component
    Int,      // 1 to 4 whole components (int, ivec2..4)
    Bool,     // 1 component, 0 or 1
    Vec2,     // 2 components
    Vec3,     // 3 components
    Vec4,     // 4 components
    Color,    // red, green, blue, alpha; a vec4 uniform
    Point2D,  // x, y; a vec2 uniform
    Event,    // 1 component, 0 or 1: 1 for the one frame after it was set
    Long,     // 1 whole component, one of `values` when there are any; an int uniform
    Mat2,     // 4 components, column after column
    Mat3,     // 9 components
    Mat4,     // 16 components
};

// One parameter: a name, its type, and its value, default, range and choices.
struct KelvraParameter {
    static constexpr int kLargestComponentCount = 16;
    using Components = std::array<float, kLargestComponentCount>;

    std::string name;
    KelvraParameterType type = KelvraParameterType::Float;
    int componentCount = 1;
    Components value{};
    Components defaultValue{};
    // The range applies to every component when hasRange is set.
    bool hasRange = false;
    Components minimum{};
    Components maximum{};
    // What a panel shows for it (ISF's LABEL); empty: its name.
    std::string label;
    // A long's choices and the labels that name them (labels may be empty).
    std::vector<int> values;
    std::vector<std::string> labels;
    // Whether the program gets this parameter's value: a declared parameter always does
    // (its default until set); one found in a program only once something set it.
    bool given = false;
    // Sets since it was added.
    uint64_t changeCount = 0;
};

// The one table of an effect's parameters. Every source of values (the command line, a
// format's declared inputs, a panel, OSC, a replayed session) writes into it through set,
// and the effect reads it when it sets uniforms.
class KelvraParameters {
public:
    // Adds the parameter, or replaces the one of the same name. Its value starts at its
    // default.
    void add(KelvraParameter parameter);
    // Adds every uniform the linked program uses that is not a sampler and has no entry
    // yet, as a parameter with no value given (the program keeps its own until one is
    // set). Names in `skip` are left out.
    void addProgramUniforms(const ofShader& program, const std::vector<std::string>& skip = {});
    void clear();

    const KelvraParameter* find(const std::string& name) const;
    const std::vector<KelvraParameter>& entries() const { return entries_; }

    // Sets a parameter's value. False with a one-line reason (naming the parameter and
    // what it takes) when the table has no such name, the count is wrong for the type, a
    // whole number or a choice was expected, or a value is outside the range. A colour
    // takes 3 values (opaque) or 4.
    bool set(const std::string& name, const std::vector<float>& values, std::string& reason);
    // Sets since the table was made or cleared, over all parameters.
    uint64_t changeCount() const { return changeCount_; }

    // Sets every given parameter on the program (between its begin and end), each with
    // the call its type needs. An event stays 1 for one frame: endFrame clears it.
    void setUniforms(const ofShader& program) const;
    void endFrame();

    // "float", "ivec2", "long", ...; and what a parameter takes, as a set's reason says it
    // ("one whole number", "3 or 4 numbers").
    static const char* typeName(KelvraParameterType type, int componentCount = 1);
    static std::string describeExpected(const KelvraParameter& parameter);

private:
    KelvraParameter* findEntry(const std::string& name);

    std::vector<KelvraParameter> entries_;
    uint64_t changeCount_ = 0;
};
