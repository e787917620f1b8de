#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Opens a regular file for reading and gives its descriptor, which the caller closes.
// Anything else a path can name is refused, and opening never waits: a FIFO without a
// writer would otherwise block in open(). Gives -1 and a one-line reason naming the
// path: "cannot open PATH: <the system's reason>" when it cannot be opened, "cannot read
// PATH: it is a directory, not <what>" when it is not a regular file.
int ofOpenRegularFile(const std::string& path, const std::string& what, std::string& reason);

// What stopped a read of a regular file.
enum class ofFileProblem {
    none,
    cannotOpen,  // open() failed
    cannotStat,  // the open file's status could not be read
    notRegular,  // the path names something else, a directory or a FIFO for one
    tooLarge,    // beyond the byte budget
    cannotRead,  // read() failed
};

struct ofFileReadOutcome {
    ofFileProblem problem = ofFileProblem::none;
    // The system's error number, for cannotOpen, cannotStat and cannotRead.
    int error = 0;
    // For notRegular, what the path names: "a directory", "a FIFO", "a character device"...
    const char* kind = "";
    // For tooLarge, the size the file system gave when it alone was beyond the budget;
    // -1 when the file held more than its size said.
    long long statedSize = -1;
};

// Reads a whole regular file of at most `maxBytes`. Anything else a path can name (a
// directory, a FIFO, a device such as /dev/zero, a socket) is refused without reading,
// and opening never waits: a FIFO without a writer would otherwise block in open().
// The size is checked before a byte is read, and the read itself stops one byte past the
// budget, so neither a huge sparse file nor a file that grows (or lies about its size,
// as /proc files do) is taken into memory. On failure `bytes` is empty and the outcome
// says what stopped the read, for a caller that words its own reasons.
ofFileReadOutcome ofReadRegularFile(const std::string& path, size_t maxBytes,
                                    std::vector<unsigned char>& bytes);

// The same read of a picture file. Gives false and a one-line reason naming the path:
// "cannot open PATH: <the system's reason>" when it cannot be opened, "cannot read PATH:
// ..." for everything after.
bool ofReadRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes,
                       std::string& reason);
