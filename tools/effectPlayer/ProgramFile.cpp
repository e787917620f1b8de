#include "ProgramFile.h"

#include <cstring>
#include <vector>

#include "ofInputFile.h"

namespace {

bool isTextByte(unsigned char byte) {
    return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
           byte == '\r';
}

// The player's words for what stopped the read: the file is read without waiting and
// checked before a byte is read, since a FIFO without a writer would block in open() and
// a device would never end, here or on a save the watcher reports.
std::string reasonFor(const ofFileReadOutcome& read, const std::string& path) {
    switch (read.problem) {
        case ofFileProblem::none:
            return "";
        case ofFileProblem::cannotOpen:
        case ofFileProblem::cannotRead:
            return path + ": " + std::strerror(read.error);
        case ofFileProblem::cannotStat:
        case ofFileProblem::notRegular:
            return path + ": not a regular file";
        case ofFileProblem::tooLarge:
            return path + ": larger than 1 MiB, not a fragment program";
    }
    return "";
}

}  // namespace

bool readProgramText(const std::string& path, std::string& text, std::string& reason) {
    std::vector<unsigned char> bytes;
    const ofFileReadOutcome read = ofReadRegularFile(path, kLargestProgramBytes, bytes);
    if (read.problem != ofFileProblem::none) {
        reason = reasonFor(read, path);
        return false;
    }
    for (const unsigned char byte : bytes) {
        if (!isTextByte(byte)) {
            reason = path + ": binary data, not a fragment program";
            return false;
        }
    }
    text.assign(bytes.begin(), bytes.end());
    reason.clear();
    return true;
}
