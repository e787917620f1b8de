/*
 * Builds the one object that holds the kit's state, allocating each part in its starting
 * condition, and hands out a reference to it through kit().
 */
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

kitDetail::KitState::KitState()
    : runner(std::make_unique<kitDetail::RunnerState>()),
      loop(std::make_unique<kitDetail::LoopState>()),
      time(std::make_unique<kitDetail::ClockState>()),
      input(std::make_unique<kitDetail::InputRecord>()),
      graphics(std::make_unique<kitDetail::GraphicsState>()),
      targets(std::make_unique<kitDetail::TargetState>()),
      settings(std::make_unique<kitDetail::SettingsState>()),
      windowSystem(std::make_unique<kitDetail::WindowSystemState>()),
      updateGates(std::make_unique<ofHookList<bool(int)>>()),
      pagePictures(std::make_unique<kitDetail::PagePictureState>()) {}

// Defaulted here rather than in the header, because unique_ptr can delete the parts only where
// their types are complete.
kitDetail::KitState::~KitState() = default;

// The local static is initialised at the first call, and only once even if several threads arrive
// together, so callers do not depend on the order in which source files initialise their globals.
kitDetail::KitState& kitDetail::kit() {
    // Deliberately never deleted (see the header): a pointer has no destructor to run.
    static kitDetail::KitState* const state = new kitDetail::KitState;
    return *state;
}
