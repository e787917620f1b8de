// The kit writes videos through FFmpeg's libraries, which the web build does not have: in
// a page every video output is refused in one line when the options are checked.
#include "VideoWriter.h"

std::string VideoWriter::optionProblem(const std::string& path, int) {
    return "--video " + path + ": a page writes no videos";
}
