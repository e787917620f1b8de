/*
 * Writes and reads colour PFM images, three floats per pixel after a short text header. Both
 * directions keep the floats in host byte order and flip the rows, since PFM stores the bottom row
 * first and memory holds the top row first.
 */
#include "PfmFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// The 16-bit value 1 has its 1 in the first byte only on a little-endian machine.
bool hostIsLittleEndian() {
    const std::uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// PFM's scale is negative for little-endian data; the floats are stored in host order.
const char* pfmScale() {
    return hostIsLittleEndian() ? "-1.0" : "1.0";
}

}  // namespace

bool writePfm(FILE* file, int width, int height, const std::vector<float>& rgba,
              std::string& reason) {
    std::fprintf(file, "PF\n%d %d\n%s\n", width, height, pfmScale());
    std::vector<float> row(static_cast<size_t>(width) * 3);
    for (int y = height - 1; y >= 0; --y) {
        const float* texel = rgba.data() + static_cast<size_t>(y) * width * 4;
        // Copies three of each texel's four floats, leaving alpha out.
        for (int x = 0; x < width; ++x, texel += 4)
            std::memcpy(&row[x * 3], texel, 3 * sizeof(float));
        std::fwrite(row.data(), sizeof(float), row.size(), file);
    }
    // The stream's error flag stays set, so one check covers the header and the rows.
    if (std::ferror(file)) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool readPfm(const std::string& path, PfmImage& image, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    double scale = 0;
    in >> magic >> image.width >> image.height >> scale;
    in.get();  // the single white-space character that ends the header
    if (!in || magic != "PF" || image.width <= 0 || image.height <= 0 ||
        (scale < 0) != hostIsLittleEndian()) {
        reason = path + " is not a colour PFM in this machine's byte order";
        return false;
    }
    const size_t rowFloats = static_cast<size_t>(image.width) * 3;
    image.rgb.assign(rowFloats * image.height, 0.f);
    for (int y = image.height - 1; y >= 0; --y) {
        // Once a read falls short the stream stays failed and later reads do nothing, so checking
        // after the loop is enough.
        in.read(reinterpret_cast<char*>(&image.rgb[y * rowFloats]),
                static_cast<std::streamsize>(rowFloats * sizeof(float)));
    }
    if (!in) {
        reason = path + " ends before its last row";
        return false;
    }
    return true;
}
