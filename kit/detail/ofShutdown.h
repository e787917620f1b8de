#pragma once

namespace kitDetail {

// The kit's one handler for the process's end (exit(), or the end of main), registered
// once by whichever first needs it: the runner, when an application starts, and the
// output files, when the first one opens. However those two came in, it ends the running
// application first (its exit() and destruction, which may still commit files it
// opened) and only then removes the temporaries that nobody committed.
void shutdownAtExit();

}  // namespace kitDetail
