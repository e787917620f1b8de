/*
 * Guards one exit handler with a flag in the kit state; the handler ends the application before it
 * removes leftover temporaries.
 */
#include "ofShutdown.h"

#include <cstdlib>

#include "../app/ofAppRunner.h"
#include "ofKitState.h"
#include "ofOutputFileHooks.h"

namespace {

void shutDown() {
    ofEndApp();
    kitDetail::removePendingTemporaries();
}

}  // namespace

void kitDetail::shutdownAtExit() {
    bool& registered = kitDetail::kit().shutdownRegistered;
    if (registered) return;
    std::atexit(shutDown);
    registered = true;
}
