#include "GlLimits.h"

std::string sizeRefusal(const BenchSize& size, const GlLimits& limits) {
    const struct {
        const char* what;
        int width, height;
    } checks[] = {
        {"texture", limits.texture, limits.texture},
        {"rectangle texture", limits.rectangleTexture, limits.rectangleTexture},
        {"renderbuffer", limits.renderbuffer, limits.renderbuffer},
        {"viewport", limits.viewportWidth, limits.viewportHeight},
    };
    for (const auto& check : checks) {
        if (size.width > check.width || size.height > check.height) {
            return size.name() + " is larger than the GL's largest " + check.what + " (" +
                   std::to_string(check.width) + "x" + std::to_string(check.height) + ")";
        }
    }
    return "";
}
