#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KelvraOscQuery.h"
#include "KelvraOscReceiver.h"
#include "KelvraPanel.h"
#include "KelvraStageControls.h"
#include "PlayerActions.h"
#include "PlayerOptions.h"
#include "PlayerParameters.h"
#include "PlayerProgram.h"

// The program's parameters and who sets them: --uniform at every build, and with --panel
// or --osc the panel's widgets and OSC's /param/NAME, checked as --uniform's values are and
// kept across builds. The panel's buttons and OSC's /pause and /restart act on the player.
class PlayerControls {
public:
    PlayerControls(const PlayerOptions& options, const std::string& fileName,
                   PlayerProgram& program, PlayerActions& actions);

    // Shows the panel; a panel whose renderer does not start says so, and there is none.
    void startPanel();
    KelvraPanel* panel() { return panel_.get(); }
    // Takes OSC messages from the receiver from here on, between frames: /param/NAME v...
    // sets a parameter as --uniform does, /pause [0|1] pauses (toggles without a value),
    // /restart restarts.
    void listenForOsc(std::unique_ptr<KelvraOscReceiver> receiver);
    const KelvraOscReceiver* oscReceiver() const { return osc_.get(); }
    // A performer's MIDI controller and presets from here on: what they set is checked and
    // kept as OSC's values are; keys 1 to 9 recall a preset and Shift+1 to 9 save one.
    void useStage(std::unique_ptr<KelvraStageControls> stage);
    // Serves the parameters and the player's addresses as OSCQuery from here on.
    void publishOscQuery(std::unique_ptr<KelvraOscQuery> query);
    // The preset keys; false for any other key.
    bool takeKey(int key);

    // Before each update: what OSC sent since the last frame, and the panel's restart.
    void takeMessages();
    // The program's own uniforms make its parameter table afresh, and the command line's
    // values go into it; each one that does not fit says so, on every build. With a panel
    // or OSC the ranges of the uniforms' comments apply too, and what they set goes back in.
    void giveUniforms(const KelvraProgramSource& source);
    // The panel's pause button says what a press would do now.
    void showPaused(bool paused);
    void togglePanel() { panelShown_ = !panelShown_; }
    // Whether a held button is the panel's rather than the program's.
    bool holdsPointer() const;
    void draw(bool pointerDown);

private:
    bool setParameter(const std::string& name, const std::vector<float>& values,
                      const std::string& from);
    bool setsItself(const std::string& name, std::string& reason) const;
    bool takeOscMessage(const std::string& address, const std::vector<float>& numbers);
    void takePanelButton(const std::string& label);
    bool recallPreset(int slot);

    const PlayerOptions& options_;
    const std::string& fileName_;
    PlayerProgram& program_;
    PlayerActions& actions_;
    // What the panel and OSC set, kept across builds; used only when one of them is on.
    PlayerParameters controlled_;
    std::unique_ptr<KelvraPanel> panel_;
    KelvraPanel::Change panelChange_;
    bool panelShown_ = true;
    // The panel's restart button acts before the next update, outside the panel's frame.
    bool restartAsked_ = false;
    KelvraProgramFormat format_ = KelvraProgramFormat::Framework;
    // The last line that told of a refused value.
    std::string lastIgnored_;
    std::unique_ptr<KelvraOscReceiver> osc_;
    KelvraOscReceiver::Handler oscHandler_;
    std::unique_ptr<KelvraOscQuery> oscQuery_;
    std::vector<KelvraOscCommand> oscCommands_;
    std::unique_ptr<KelvraStageControls> stage_;
    KelvraStageControls::Handlers stageHandlers_;
    std::vector<KelvraControlChange> recalled_;
};
