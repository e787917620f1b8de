#include "ofAppBaseWindow.h"

#include "../detail/ofKitState.h"
#include "../detail/ofRunnerState.h"

ofAppBaseWindow::~ofAppBaseWindow() {
    ofRunnerState& runner = *ofKit().runner;
    if (runner.window == this) runner.window = nullptr;
}
