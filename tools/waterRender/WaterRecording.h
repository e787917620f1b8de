#pragma once

#include "RenderOptions.h"

// Runs the demo's testApp on a headless window with the kit's repeatable clock, as the
// options script it, and writes what they ask for. Gives the process's exit status:
// 0 when everything was written, 1 when something could not be, 2 for an unusable data
// folder.
int recordWater(const RenderOptions& options);
