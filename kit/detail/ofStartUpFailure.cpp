/*
 * Logs the reason, then leaves through std::exit, so registered exit handlers still run.
 */
#include "ofStartUpFailure.h"

#include <cstdlib>

#include "../utils/ofLog.h"

void kitDetail::failStartUp(const std::string& reason) {
    ofLog(OF_LOG_FATAL_ERROR, reason);
    std::exit(1);
}
