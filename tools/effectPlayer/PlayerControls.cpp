#include "PlayerControls.h"

#include <cstdio>
#include <utility>

#include "DeclaredUniforms.h"
#include "KelvraOscEcho.h"
#include "ofToString.h"

namespace {

const char* const kSaveButton = "save frame";

}  // namespace

PlayerControls::PlayerControls(const PlayerOptions& options, const std::string& fileName,
                               PlayerProgram& program, PlayerActions& actions)
    : options_(options), fileName_(fileName), program_(program), actions_(actions) {}

void PlayerControls::giveUniforms(const KelvraProgramSource& source) {
    KelvraParameters& parameters = program_.parameterTable();
    const bool controlled = panel_ || osc_ || stage_;
    if (controlled) controlled_.takeProgram(source, parameters);
    format_ = source.format;
    for (const UniformValue& value : options_.uniforms) {
        std::string reason;
        if (setsItself(value.name, reason) ||
            !parameters.set(value.name, value.components, reason)) {
            std::fprintf(stderr, "effectPlayer: --uniform %s is ignored: %s\n", value.text.c_str(),
                         reason.c_str());
        }
    }
    if (controlled) controlled_.restoreValues(parameters);
    if (panel_) panel_->showOnly(controlled_.names());
}

// A value from the panel or OSC, checked as --uniform's are; one that does not fit is one
// line and changes nothing.
bool PlayerControls::setParameter(const std::string& name, const std::vector<float>& values,
                                  const std::string& from) {
    std::string reason;
    if (!setsItself(name, reason) &&
        controlled_.set(program_.parameterTable(), name, values, reason))
        return true;
    // A sender repeating what is refused is told once, until something else is refused.
    const std::string line = from + kelvraEchoedName(name) + kelvraEchoedNumbers(values) +
                             " is ignored: " + kelvraEchoedName(reason);
    if (line != lastIgnored_) std::fprintf(stderr, "effectPlayer: %s\n", line.c_str());
    lastIgnored_ = line;
    return false;
}

// The uniforms the format sets every frame would be overwritten by the player at once, or
// would silently take the player's place: neither is the user's to give.
bool PlayerControls::setsItself(const std::string& name, std::string& reason) const {
    if (!isFormatBuiltIn(format_, name)) return false;
    reason = name + " is the player's own, set every frame";
    return true;
}

void PlayerControls::listenForOsc(std::unique_ptr<KelvraOscReceiver> receiver) {
    osc_ = std::move(receiver);
    oscHandler_ = [this](const std::string& address, const std::vector<float>& numbers) {
        return takeOscMessage(address, numbers);
    };
}

bool PlayerControls::takeOscMessage(const std::string& address, const std::vector<float>& numbers) {
    const std::string parameterPrefix = "/param/";
    if (address.rfind(parameterPrefix, 0) == 0 && address.size() > parameterPrefix.size() &&
        !numbers.empty()) {
        return setParameter(address.substr(parameterPrefix.size()), numbers, "OSC /param/");
    }
    if (address == "/preset" && stage_ && stage_->hasPresets() && numbers.size() == 1) {
        return numbers[0] == static_cast<float>(static_cast<int>(numbers[0])) &&
               recallPreset(static_cast<int>(numbers[0]));
    }
    if (address == "/pause" && numbers.size() <= 1) {
        actions_.setPaused(numbers.empty() ? !actions_.isPaused() : numbers[0] != 0.f);
        return true;
    }
    if (address == "/restart" && numbers.empty()) {
        actions_.restart();
        return true;
    }
    return false;
}

void PlayerControls::useStage(std::unique_ptr<KelvraStageControls> stage) {
    stage_ = std::move(stage);
    stageHandlers_.change = [this](const KelvraControlChange& change) {
        setParameter(change.parameter, change.values, "MIDI ");
    };
    stageHandlers_.recall = [this](int slot) { recallPreset(slot); };
    if (panel_ && stage_->hasMidi())
        panel_->showLearnButtons([this](const std::string& name) { stage_->learn(name); });
}

void PlayerControls::publishOscQuery(std::unique_ptr<KelvraOscQuery> query) {
    oscQuery_ = std::move(query);
    oscCommands_ = {{"/pause", "", "pauses or resumes (0 or 1 to say which)"},
                    {"/restart", "", "the program from its first frame"}};
    if (stage_ && stage_->hasPresets())
        oscCommands_.push_back({"/preset", "i", "recalls preset 1 to 9"});
}

bool PlayerControls::recallPreset(int slot) {
    if (!stage_->recall(slot, program_.parameterTable(), recalled_)) return false;
    const std::string from = "preset " + std::to_string(slot) + " ";
    for (const KelvraControlChange& change : recalled_)
        setParameter(change.parameter, change.values, from);
    return true;
}

bool PlayerControls::takeKey(int key) {
    if (!stage_ || !stage_->hasPresets()) return false;
    if (const int slot = kelvraPresetRecallKey(key); slot != 0) {
        recallPreset(slot);
        return true;
    }
    if (const int slot = kelvraPresetSaveKey(key); slot != 0) {
        stage_->save(slot, program_.parameterTable());
        return true;
    }
    return false;
}

void PlayerControls::takeMessages() {
    if (osc_) osc_->poll(oscHandler_);
    if (stage_) {
        stage_->poll(program_.parameterTable(), stageHandlers_);
        if (panel_) panel_->setLearning(stage_->learningParameter());
    }
    if (oscQuery_) oscQuery_->publish(program_.parameterTable(), oscCommands_);
    if (restartAsked_) {
        restartAsked_ = false;
        actions_.restart();
    }
}

// The panel's changes: a parameter's values, or a button's label with none.
void PlayerControls::startPanel() {
    panel_ = std::make_unique<KelvraPanel>();
    if (!panel_->setup(fileName_)) {
        std::fprintf(stderr, "effectPlayer: --panel: the panel's renderer does not start\n");
        panel_.reset();
        return;
    }
    panel_->setButtons({"pause", kSaveButton});
    panelChange_ = [this](const std::string& name, const std::vector<float>& values) {
        if (values.empty()) {
            takePanelButton(name);
        } else {
            setParameter(name, values, "the panel's ");
        }
    };
}

void PlayerControls::takePanelButton(const std::string& label) {
    if (label == "restart") {
        restartAsked_ = true;
    } else if (label == kSaveButton) {
        actions_.askToSave();
    } else {
        actions_.setPaused(!actions_.isPaused());
    }
}

void PlayerControls::showPaused(bool paused) {
    if (panel_) panel_->setButtons({paused ? "resume" : "pause", kSaveButton});
}

bool PlayerControls::holdsPointer() const {
    return panel_ && panelShown_ && panel_->wantsPointer();
}

void PlayerControls::draw(bool pointerDown) {
    if (panel_ && panelShown_) {
        panel_->draw(program_.parameterTable(), ofGetMouseX(), ofGetMouseY(), pointerDown,
                     panelChange_);
    }
}
