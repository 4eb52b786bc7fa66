/*
 * Reads a whole WAV file into memory and splits its fixed 44-byte header into fields that tests
 * can compare. readWav returns early with `valid` still false when the layout does not fit;
 * sample() and samples() then interpret the data bytes by `bits`.
 */
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tovin::test {

// A mono PCM WAV file read back with every header field checked by the caller.
struct WavFile {
    bool valid = false;
    std::uint32_t riffSize = 0;
    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bits = 0;
    std::vector<std::uint8_t> data;
    std::size_t fileSize = 0;

    // Counts single samples over all channels, not frames: 8 bytes of 16-bit stereo are 4 samples.
    std::size_t samples() const { return bits == 16 ? data.size() / 2 : data.size(); }
    int sample(std::size_t i) const {
        // Little-endian; the cast restores the sign, so the bytes FF FF give 65535 and then -1.
        if (bits == 16)
            return static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        return data[i];
    }
};

inline WavFile readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    WavFile w;
    w.fileSize = b.size();
    if (b.size() < 44)
        return w;
    const auto u32 = [&b](std::size_t at) {
        return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                          (static_cast<std::uint32_t>(b[at + 3]) << 24));
    };
    const auto u16 = [&b](std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); };
    const auto tag = [&b](std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); };
    // Only the plain layout is accepted: a 16-byte format chunk directly followed by the data
    // chunk.
    if (tag(0) != "RIFF" || tag(8) != "WAVE" || tag(12) != "fmt " || u32(16) != 16 || tag(36) != "data")
        return w;
    w.riffSize = u32(4);
    w.format = u16(20);
    w.channels = u16(22);
    w.rate = u32(24);
    w.byteRate = u32(28);
    w.blockAlign = u16(32);
    w.bits = u16(34);
    const std::uint32_t dataSize = u32(40);
    if (44 + static_cast<std::size_t>(dataSize) > b.size())
        return w;
    w.data.assign(b.begin() + 44, b.begin() + 44 + dataSize);
    // An odd data size may count a pad byte: 3 data bytes give 36 + 3 + 1 = 40.
    w.valid = w.riffSize == b.size() - 8 || w.riffSize == 36 + dataSize + (dataSize & 1);
    return w;
}

} // namespace tovin::test
