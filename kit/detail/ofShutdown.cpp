#include "ofShutdown.h"

#include <cstdlib>

#include "../app/ofAppRunner.h"
#include "ofKitState.h"
#include "ofOutputFileHooks.h"

namespace {

void shutDown() {
    ofEndApp();
    ofRemovePendingTemporaries();
}

}  // namespace

void ofShutdownAtExit() {
    bool& registered = ofKit().shutdownRegistered;
    if (registered) return;
    std::atexit(shutDown);
    registered = true;
}
