#pragma once

#include "BenchOptions.h"

// The measuring side of the bench, in a process of its own: runs one path at one size
// and tells the bench on standard output, one line each,
//   ROW <name> <median ms> <min ms> <max ms>   for each of the path's rows,
//   GLTHREADS <n>                               the threads llvmpipe ran on, for GL paths,
//   FAILED <reason>                             instead of the rows when it could not,
//   ERROR <message>                             the first error the kit logged, at once,
//                                               since the kit may end the process after it,
// or, for the GL limits probe,
//   LIMITS <texture> <rectangle texture> <renderbuffer> <viewport width> <viewport height>.
// Gives the process's exit status.
int runBenchChild(const BenchOptions& options);
