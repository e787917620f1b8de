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
// if the bench goes, the kernel kills it. While it runs, the bench's end signals are passed
// on to it (ofPassEndSignalsTo); once one came, a child still there two seconds later is
// killed outright.
ChildOutcome runThisProgram(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment);
