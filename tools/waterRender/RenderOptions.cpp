#include "RenderOptions.h"

void addRenderOptions(CommandLine& commandLine, RenderOptions& options) {
    addRecordingOptions(commandLine, options);
    commandLine.addValue("--data", storeText("--data", options.dataDir));
    commandLine.addValue("--bounce", storeText("--bounce", options.bouncePfm));
    commandLine.addFlag("--allow-missing-picture",
                        [&options] { options.allowMissingPicture = true; });
}

RenderOptionsResult parseRenderOptions(const std::vector<std::string>& arguments) {
    RenderOptionsResult result;
    CommandLine commandLine;
    addRenderOptions(commandLine, result.options);
    result.error = commandLine.parse(arguments);
    result.options.help = commandLine.helpAsked();
    if (result.error.empty() && !result.options.help) {
        std::vector<std::pair<std::string, std::string>> outputs;
        if (!result.options.bouncePfm.empty())
            outputs.emplace_back("--bounce", result.options.bouncePfm);
        result.error = checkRecordingOptions(result.options, outputs);
    }
    return result;
}

std::string renderUsage() {
    return std::string(
               "usage: waterRender [options]\n"
               "Runs the water demo on a headless window, 1/60 s per frame, and writes "
               "what it shows.\n") +
           recordingOptionsUsage() +
           "  --data DIR            data folder holding fondo.jpg\n"
           "  --bounce FILE.pfm     the bounce map after the last frame (float RGB)\n"
           "  --allow-missing-picture  record even when the picture cannot be loaded or the\n"
           "                        GL has no room for the water (the window stays black)\n"
           "  --help                this text\n";
}
