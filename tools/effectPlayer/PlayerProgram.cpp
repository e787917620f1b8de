#include "PlayerProgram.h"

#include <cstdio>

#include "KelvraProgramReader.h"
#include "ProgramFile.h"

PlayerProgram::PlayerProgram(const PlayerOptions& options, const std::string& fileName,
                             PlayerMode mode)
    : options_(options), fileName_(fileName), mode_(mode) {}

void PlayerProgram::setup() {
    overlay_.setup();
}

void PlayerProgram::allocate() {
    effect_.passCount = options_.passes;
    effect_.allocate(options_.width, options_.height, options_.internalFormat);
}

void PlayerProgram::watch() {
    std::string reason;
    if (!watcher_.watch(options_.programPath, reason)) {
        std::fprintf(stderr, "effectPlayer: %s; saves will not show\n", reason.c_str());
    }
}

PlayerProgram::Outcome PlayerProgram::build(const std::string& text, PlayerInputs& inputs,
                                            KelvraProgramSource& source) {
    std::string error;
    if (!kelvraReadProgram(options_.programPath, text, source, error)) {
        refuse({error});
        return Outcome::RefusedUnread;
    }
    bool built = false;
    const KelvraProgramFormat format = source.format;
    if (format == KelvraProgramFormat::Framework) {
        built = report_.build(effect_, text, fileName_);
    } else if (format == KelvraProgramFormat::ModernGlsl) {
        built = report_.build(effect_, source.passes[0].text, fileName_, &source.lineMaps[0]);
    } else {
        std::vector<std::string> messages;
        built = formatEffect_.load(source, messages);
        if (built) {
            formatEffect_.allocate(options_.width, options_.height);
            inputs.fillFormat(formatEffect_);
        } else {
            refuse(messages);
            return Outcome::RefusedUnread;
        }
    }
    if (!built) {
        refuse(report_.getMessages());
        return Outcome::Refused;
    }
    runsFormat_ =
        format != KelvraProgramFormat::Framework && format != KelvraProgramFormat::ModernGlsl;
    fileRuns_ = true;
    watchIncludes(source.filesRead);
    return Outcome::Built;
}

void PlayerProgram::refuse(const std::vector<std::string>& messages) {
    // A recording has no earlier program to fall back on; a live window or page runs the
    // framework's own until the file builds.
    const bool earlierProgramRuns = fileRuns_ || mode_ != PlayerMode::Recording;
    std::vector<std::string> lines{
        fileName_ + (earlierProgramRuns ? ": does not build; the previous program keeps running"
                                        : ": does not build")};
    lines.insert(lines.end(), messages.begin(), messages.end());
    for (const std::string& line : lines) std::fprintf(stderr, "effectPlayer: %s\n", line.c_str());
    showMessages(lines);
}

void PlayerProgram::showMessages(const std::vector<std::string>& lines) {
    overlay_.show(lines, ofGetWidth());
    if (panel_) panel_->setMessages(lines);
}

void PlayerProgram::clearMessages() {
    overlay_.clear();
    if (panel_) panel_->setMessages({});
}

// Every file the program read is watched, the program's own by the main watcher.
void PlayerProgram::watchIncludes(const std::vector<std::string>& files) {
    if (mode_ != PlayerMode::Live) return;
    includeWatchers_.clear();
    for (size_t i = 1; i < files.size(); ++i) {
        includeWatchers_.push_back(std::make_unique<FileWatcher>());
        std::string reason;
        if (!includeWatchers_.back()->watch(files[i], reason)) {
            std::fprintf(stderr, "effectPlayer: %s; its saves will not show\n", reason.c_str());
        }
    }
}

bool PlayerProgram::readFile(std::string& text) {
    std::string reason;
    if (readProgramText(options_.programPath, text, reason)) return true;
    std::fprintf(stderr, "effectPlayer: %s\n", reason.c_str());
    showMessages({reason, "the previous program keeps running"});
    return false;
}

void PlayerProgram::lookAtFiles(const std::function<void()>& reload) {
    switch (watcher_.look()) {
        case FileWatcher::Change::Written:
            reload();
            break;
        case FileWatcher::Change::Removed:
            std::fprintf(stderr, "effectPlayer: %s was removed; the last program keeps running\n",
                         fileName_.c_str());
            showMessages({fileName_ + " was removed; the last program keeps running"});
            break;
        case FileWatcher::Change::None:
            break;
    }
    for (const std::unique_ptr<FileWatcher>& included : includeWatchers_) {
        if (included->look() == FileWatcher::Change::Written) {
            reload();
            break;
        }
    }
}

KelvraParameters& PlayerProgram::parameterTable() {
    return runsFormat_ ? formatEffect_.parameters() : effect_.parameters();
}

void PlayerProgram::restart() {
    effect_.allocate(options_.width, options_.height);
    formatEffect_.restart();
}

void PlayerProgram::drawOutput() const {
    ofSetColor(255);
    if (runsFormat_) {
        formatEffect_.draw(0, 0);
    } else {
        effect_.draw(0, 0);
    }
}

std::string PlayerProgram::storageProblem() const {
    // A format's buffers take the sizes its passes ask for, which may be more than the GL
    // holds.
    const KelvraPassGraph& graph = formatEffect_.graph();
    if (runsFormat_ && graph.missingFramebuffers() > 0) {
        return "the GL cannot make " + std::to_string(graph.missingFramebuffers()) + " of " +
               fileName_ + "'s " + std::to_string(graph.framebufferCount()) + " framebuffers";
    }
    int missing = 0;
    for (const ofFbo& buffer : effect_.bufferPair.buffers) missing += !buffer.isAllocated();
    for (int n = 0; n < effect_.inputCount; ++n) missing += !effect_.inputBuffers[n].isAllocated();
    if (missing == 0) return "";
    return "the GL cannot make " + std::to_string(missing) + " of the effect's " +
           std::to_string(2 + effect_.inputCount) + " framebuffers at " +
           std::to_string(options_.width) + "x" + std::to_string(options_.height);
}
