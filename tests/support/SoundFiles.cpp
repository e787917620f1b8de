#include "SoundFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace soundFiles {

namespace {

constexpr double kPi = 3.14159265358979323846;

int16_t levelOf(float sample) {
    const double level = std::round(static_cast<double>(sample) * 32768.0);
    return static_cast<int16_t>(std::clamp(level, -32768.0, 32767.0));
}

void putLittle(std::string& bytes, uint32_t value, int size) {
    for (int k = 0; k < size; ++k) bytes += static_cast<char>((value >> (8 * k)) & 0xff);
}

uint32_t little(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int k = size - 1; k >= 0; --k) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]);
    }
    return value;
}

}  // namespace

std::vector<float> sine(double frequency, double amplitude, int frames, int channels, int rate) {
    std::vector<float> samples;
    for (int n = 0; n < frames; ++n) {
        const double value = amplitude * std::sin(2 * kPi * frequency * n / rate);
        for (int c = 0; c < channels; ++c) samples.push_back(static_cast<float>(value));
    }
    return samples;
}

std::vector<float> quantized(const std::vector<float>& samples) {
    std::vector<float> levels;
    for (const float sample : samples) levels.push_back(levelOf(sample) / 32768.f);
    return levels;
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int channels, int rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string bytes = "RIFF";
    putLittle(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    putLittle(bytes, 16, 4);
    putLittle(bytes, 1, 2);  // PCM
    putLittle(bytes, static_cast<uint32_t>(channels), 2);
    putLittle(bytes, static_cast<uint32_t>(rate), 4);
    putLittle(bytes, static_cast<uint32_t>(rate * channels * 2), 4);
    putLittle(bytes, static_cast<uint32_t>(channels * 2), 2);
    putLittle(bytes, 16, 2);
    bytes += "data";
    putLittle(bytes, dataBytes, 4);
    for (const float sample : samples) {
        putLittle(bytes, static_cast<uint16_t>(levelOf(sample)), 2);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

bool readWav(const std::string& path, std::vector<float>& samples, int& channels, int& rate) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return false;
    }
    bool formatSeen = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = little(bytes, at + 4, 4);
        const size_t body = at + 8;
        if (body + size > bytes.size()) return false;
        if (id == "fmt ") {
            if (little(bytes, body, 2) != 1 || little(bytes, body + 14, 2) != 16) return false;
            channels = static_cast<int>(little(bytes, body + 2, 2));
            rate = static_cast<int>(little(bytes, body + 4, 4));
            formatSeen = true;
        } else if (id == "data" && formatSeen) {
            samples.clear();
            for (size_t k = 0; k + 1 < size; k += 2) {
                samples.push_back(static_cast<int16_t>(little(bytes, body + k, 2)) / 32768.f);
            }
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
}

}  // namespace soundFiles
