#pragma once

#include <string>
#include <vector>

// How a copy of this program that measured something ended.
struct ChildOutcome {
    std::string output;  // its standard output
    std::string ending;  // "" for exit status 0, else how it ended
    double peakRssMiB = 0;
};

// Runs this program again with the arguments and, in its environment, the variables given
// as NAME=value (replacing any it had), and waits for it. The child dies with the bench:
// if the bench goes, the kernel kills it.
ChildOutcome runThisProgram(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment);

// SIGINT, SIGTERM and SIGHUP end the bench's run: the handler passes the signal on to the
// running child (killing it outright if it is still there two seconds later), and the run
// stops as soon as the child has ended, leaving nothing behind.
void stopOnEndSignals();
// The signal that ended the run, or 0.
int endSignal();
