#include "KelvraParameters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "ofShader.h"
#include "ofToString.h"

namespace {

using Type = KelvraParameterType;

bool isWholeNumber(float value) {
    return std::isfinite(value) && std::floor(value) == value;
}

bool takesWholeNumbers(Type type) {
    return type == Type::Int || type == Type::Bool || type == Type::Event || type == Type::Long;
}

bool takesZeroOrOne(Type type) {
    return type == Type::Bool || type == Type::Event;
}

// The parameter a uniform of this GL type becomes; false for samplers and anything else
// a value cannot be given to.
bool parameterForUniform(GLenum glType, Type& type, int& componentCount) {
    struct Match {
        GLenum glType;
        Type type;
        int componentCount;
    };
    static constexpr Match kMatches[] = {
        {GL_FLOAT, Type::Float, 1},     {GL_FLOAT_VEC2, Type::Vec2, 2},
        {GL_FLOAT_VEC3, Type::Vec3, 3}, {GL_FLOAT_VEC4, Type::Vec4, 4},
        {GL_INT, Type::Int, 1},         {GL_INT_VEC2, Type::Int, 2},
        {GL_INT_VEC3, Type::Int, 3},    {GL_INT_VEC4, Type::Int, 4},
        {GL_BOOL, Type::Bool, 1},       {GL_FLOAT_MAT2, Type::Mat2, 4},
        {GL_FLOAT_MAT3, Type::Mat3, 9}, {GL_FLOAT_MAT4, Type::Mat4, 16},
    };
    for (const Match& match : kMatches) {
        if (match.glType == glType) {
            type = match.type;
            componentCount = match.componentCount;
            return true;
        }
    }
    return false;
}

std::string numberText(float value) {
    return ofToString(value);
}

// Why the values do not suit the parameter, or "" when they do.
std::string refusal(const KelvraParameter& parameter, const std::vector<float>& values) {
    const int count = static_cast<int>(values.size());
    const bool countFits =
        count == parameter.componentCount || (parameter.type == Type::Color && count == 3);
    if (!countFits) return "expected " + KelvraParameters::describeExpected(parameter);
    for (const float value : values) {
        if (!std::isfinite(value))
            return "expected " + KelvraParameters::describeExpected(parameter);
        if (takesWholeNumbers(parameter.type) && !isWholeNumber(value)) {
            return "expected " + KelvraParameters::describeExpected(parameter);
        }
        // 2^31 and beyond wrapped to a negative int in the program.
        if (takesWholeNumbers(parameter.type) &&
            (value < static_cast<float>(INT_MIN) || value >= -static_cast<float>(INT_MIN))) {
            return std::to_string(static_cast<long long>(value)) + " is beyond an int's range";
        }
        if (takesZeroOrOne(parameter.type) && value != 0 && value != 1) {
            return "expected " + KelvraParameters::describeExpected(parameter);
        }
    }
    if (parameter.type == Type::Long && !parameter.values.empty() &&
        std::find(parameter.values.begin(), parameter.values.end(), static_cast<int>(values[0])) ==
            parameter.values.end()) {
        return "expected " + KelvraParameters::describeExpected(parameter);
    }
    if (parameter.hasRange) {
        for (int i = 0; i < count; ++i) {
            if (values[i] < parameter.minimum[i] || values[i] > parameter.maximum[i]) {
                return numberText(values[i]) + " is outside its range " +
                       numberText(parameter.minimum[i]) + " to " + numberText(parameter.maximum[i]);
            }
        }
    }
    return "";
}

}  // namespace

void KelvraParameters::add(KelvraParameter parameter) {
    parameter.value = parameter.defaultValue;
    KelvraParameter* existing = findEntry(parameter.name);
    if (existing != nullptr) {
        *existing = std::move(parameter);
    } else {
        entries_.push_back(std::move(parameter));
    }
}

void KelvraParameters::addProgramUniforms(const ofShader& program,
                                          const std::vector<std::string>& skip) {
    for (const ofShaderUniform& uniform : program.getActiveUniforms()) {
        KelvraParameter parameter;
        if (uniform.size != 1 ||
            !parameterForUniform(uniform.type, parameter.type, parameter.componentCount)) {
            continue;
        }
        if (findEntry(uniform.name) != nullptr ||
            std::find(skip.begin(), skip.end(), uniform.name) != skip.end()) {
            continue;
        }
        parameter.name = uniform.name;
        add(std::move(parameter));
    }
}

void KelvraParameters::clear() {
    entries_.clear();
    changeCount_ = 0;
}

const KelvraParameter* KelvraParameters::find(const std::string& name) const {
    for (const KelvraParameter& parameter : entries_) {
        if (parameter.name == name) return &parameter;
    }
    return nullptr;
}

KelvraParameter* KelvraParameters::findEntry(const std::string& name) {
    return const_cast<KelvraParameter*>(std::as_const(*this).find(name));
}

bool KelvraParameters::set(const std::string& name, const std::vector<float>& values,
                           std::string& reason) {
    KelvraParameter* parameter = findEntry(name);
    if (parameter == nullptr) {
        reason = "the program uses no uniform or parameter " + name;
        return false;
    }
    const std::string why = refusal(*parameter, values);
    if (!why.empty()) {
        const std::string type = typeName(parameter->type, parameter->componentCount);
        const bool vowel = std::string("aeiou").find(type[0]) != std::string::npos;
        reason = name + (vowel ? " is an " : " is a ") + type + ": " + why;
        return false;
    }
    std::copy(values.begin(), values.end(), parameter->value.begin());
    if (parameter->type == Type::Color && values.size() == 3) parameter->value[3] = 1;
    parameter->given = true;
    ++parameter->changeCount;
    ++changeCount_;
    reason.clear();
    return true;
}

void KelvraParameters::setUniforms(const ofShader& program) const {
    for (const KelvraParameter& parameter : entries_) {
        if (!parameter.given) continue;
        const char* name = parameter.name.c_str();
        const float* v = parameter.value.data();
        const auto whole = [v](int i) { return static_cast<int>(v[i]); };
        switch (parameter.type) {
            case Type::Int:
            case Type::Bool:
            case Type::Event:
            case Type::Long:
                switch (parameter.componentCount) {
                    case 1:
                        program.setUniform1i(name, whole(0));
                        break;
                    case 2:
                        program.setUniform2i(name, whole(0), whole(1));
                        break;
                    case 3:
                        program.setUniform3i(name, whole(0), whole(1), whole(2));
                        break;
                    default:
                        program.setUniform4i(name, whole(0), whole(1), whole(2), whole(3));
                        break;
                }
                break;
            case Type::Float:
                program.setUniform1f(name, v[0]);
                break;
            case Type::Vec2:
            case Type::Point2D:
                program.setUniform2f(name, v[0], v[1]);
                break;
            case Type::Vec3:
                program.setUniform3f(name, v[0], v[1], v[2]);
                break;
            case Type::Vec4:
            case Type::Color:
                program.setUniform4f(name, v[0], v[1], v[2], v[3]);
                break;
            case Type::Mat2:
                program.setUniformMatrix2f(name, v);
                break;
            case Type::Mat3:
                program.setUniformMatrix3f(name, v);
                break;
            case Type::Mat4:
                program.setUniformMatrix4f(name, v);
                break;
        }
    }
}

void KelvraParameters::endFrame() {
    for (KelvraParameter& parameter : entries_) {
        if (parameter.type == Type::Event) parameter.value[0] = 0;
    }
}

const char* KelvraParameters::typeName(KelvraParameterType type, int componentCount) {
    switch (type) {
        case Type::Float:
            return "float";
        case Type::Int: {
            static constexpr const char* kNames[] = {"int", "ivec2", "ivec3", "ivec4"};
            return kNames[std::clamp(componentCount, 1, 4) - 1];
        }
        case Type::Bool:
            return "bool";
        case Type::Vec2:
            return "vec2";
        case Type::Vec3:
            return "vec3";
        case Type::Vec4:
            return "vec4";
        case Type::Color:
            return "color";
        case Type::Point2D:
            return "point2D";
        case Type::Event:
            return "event";
        case Type::Long:
            return "long";
        case Type::Mat2:
            return "mat2";
        case Type::Mat3:
            return "mat3";
        case Type::Mat4:
            return "mat4";
    }
    return "value";
}

std::string KelvraParameters::describeExpected(const KelvraParameter& parameter) {
    switch (parameter.type) {
        case Type::Bool:
        case Type::Event:
            return "0 or 1";
        case Type::Long:
            if (!parameter.values.empty()) {
                std::string choices;
                for (size_t i = 0; i < parameter.values.size(); ++i) {
                    choices += (i == 0                             ? ""
                                : i + 1 == parameter.values.size() ? " or "
                                                                   : ", ") +
                               std::to_string(parameter.values[i]);
                }
                return parameter.values.size() == 2 ? choices : "one of " + choices;
            }
            return "one whole number";
        case Type::Color:
            return "3 or 4 numbers";
        case Type::Int:
            return parameter.componentCount == 1
                       ? "one whole number"
                       : std::to_string(parameter.componentCount) + " whole numbers";
        default:
            return parameter.componentCount == 1
                       ? "one number"
                       : std::to_string(parameter.componentCount) + " numbers";
    }
}
