#pragma once

#include <string>

#include "KelvraParameters.h"

// A parameter as a format declares it: its name, type and component count, its value given
// (the program gets it, its default until set), no range.
KelvraParameter declaredParameter(const std::string& name, KelvraParameterType type,
                                  int componentCount);
