/*
 * On destruction, clears the runner's window pointer only if it names this window.
 */
#include "ofAppBaseWindow.h"

#include "../detail/ofKitState.h"
#include "../detail/ofRunnerState.h"

ofAppBaseWindow::~ofAppBaseWindow() {
    kitDetail::RunnerState& runner = *kitDetail::kit().runner;
    if (runner.window == this) runner.window = nullptr;
}
