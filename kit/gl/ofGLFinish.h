#pragma once

// Returns once the current context has carried out everything asked of it so far: for a
// profiler that times GL work between two points, not only the time to queue it.
void ofFinishGL();
