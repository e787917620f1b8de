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

// Reads a whole regular file of at most `maxBytes`. Anything else a path can name (a
// directory, a FIFO, a device such as /dev/zero, a socket) is refused without reading,
// and opening never waits: a FIFO without a writer would otherwise block in open().
// The size is checked before a byte is read, and the read itself stops one byte past the
// budget, so neither a huge sparse file nor a file that grows (or lies about its size,
// as /proc files do) is taken into memory.
//
// Gives false and a one-line reason naming the path: "cannot open PATH: <the system's
// reason>" when it cannot be opened, "cannot read PATH: ..." for everything after.
// On failure `bytes` is empty.
bool ofReadRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes,
                       std::string& reason);
