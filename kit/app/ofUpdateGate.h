#pragma once

#include <functional>

#include "../utils/ofHooks.h"

// Lets a tool decide, frame by frame, whether the application's update() runs: a frame
// for which any gate answers false skips update() and still draws. The start-up update
// right after setup() always runs. A gate stays until its handle goes.
[[nodiscard]] ofHookHandle ofAddUpdateGate(std::function<bool(int frame)> gate);
