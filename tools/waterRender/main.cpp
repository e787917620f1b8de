#include <cstdio>
#include <string>
#include <vector>

#include "RenderOptions.h"
#include "WaterRecording.h"

int main(int argc, char** argv) {
    const RenderOptionsResult parsed =
        parseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "waterRender: %s\n(waterRender --help lists the options)\n",
                     parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(renderUsage().c_str(), stdout);
        return 0;
    }
    return recordWater(parsed.options);
}
