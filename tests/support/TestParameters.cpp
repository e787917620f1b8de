#include "TestParameters.h"

KelvraParameter declaredParameter(const std::string& name, KelvraParameterType type,
                                  int componentCount) {
    KelvraParameter parameter;
    parameter.name = name;
    parameter.type = type;
    parameter.componentCount = componentCount;
    parameter.given = true;
    return parameter;
}
