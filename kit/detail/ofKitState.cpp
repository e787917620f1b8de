#include "ofKitState.h"

#include "../utils/ofHooks.h"
#include "ofGraphicsHooks.h"
#include "ofInputHooks.h"
#include "ofMainLoop.h"
#include "ofPagePictureState.h"
#include "ofRenderTarget.h"
#include "ofRunnerState.h"
#include "ofSettingsState.h"
#include "ofTimeHooks.h"
#include "ofXWindowWatch.h"

ofKitState::ofKitState()
    : runner(std::make_unique<ofRunnerState>()),
      loop(std::make_unique<ofLoopState>()),
      time(std::make_unique<ofClockState>()),
      input(std::make_unique<ofInputRecord>()),
      graphics(std::make_unique<ofGraphicsState>()),
      targets(std::make_unique<ofTargetState>()),
      settings(std::make_unique<ofSettingsState>()),
      windowSystem(std::make_unique<ofWindowSystemState>()),
      updateGates(std::make_unique<ofHookList<bool(int)>>()),
      pagePictures(std::make_unique<ofPagePictureState>()) {}

ofKitState::~ofKitState() = default;

ofKitState& ofKit() {
    // Deliberately never deleted (see the header): a pointer has no destructor to run.
    static ofKitState* const state = new ofKitState;
    return *state;
}
