#pragma once

#include "PathContext.h"

// The same three passes as the water effect's update, written by hand against raw GL.
PathMeasurement rawGlUpdate(const PathContext& context);
