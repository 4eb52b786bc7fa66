/*
 * Scales interleaved little-endian PCM in place for the fade of a stop. Each sample is read as a
 * signed value around zero, multiplied by its frame's gain and written back in the same width. All
 * channels of a frame share one gain, so the balance between them holds during the fade.
 */
#include "StopFade.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovin {

namespace {

std::int32_t readSample(const std::uint8_t* p, int bytes) {
    switch (bytes) {
    case 1:
        return static_cast<std::int32_t>(p[0]) - 128;
    case 2:
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
    default: {
        const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                (static_cast<std::uint32_t>(p[2]) << 16);
        // Moves bit 23 up to bit 31 and shifts back arithmetically: bytes FF FF FF become -1.
        return static_cast<std::int32_t>(u << 8) >> 8; // sign from bit 23
    }
    }
}

// Does not clamp: the gain lies between 0 and 1, so a scaled sample never exceeds the one read.
void writeSample(std::uint8_t* p, int bytes, std::int32_t v) {
    switch (bytes) {
    case 1:
        p[0] = static_cast<std::uint8_t>(v + 128);
        break;
    case 2:
        p[0] = static_cast<std::uint8_t>(v & 0xff);
        p[1] = static_cast<std::uint8_t>((v >> 8) & 0xff);
        break;
    default:
        p[0] = static_cast<std::uint8_t>(v & 0xff);
        p[1] = static_cast<std::uint8_t>((v >> 8) & 0xff);
        p[2] = static_cast<std::uint8_t>((v >> 16) & 0xff);
        break;
    }
}

} // namespace

void fadeOutFrames(std::uint8_t* data, std::size_t frames, const AudioFormat& format) {
    const int bytes = std::clamp(format.bits / 8, 1, 3);
    const int channels = std::max(format.channels, 1);
    for (std::size_t i = 0; i < frames; ++i) {
        // A raised cosine as the engine's ramps, but reaching zero on the last frame: after it the
        // device is closed, and whatever it would play next must already be silence.
        const double x = static_cast<double>(i + 1) / static_cast<double>(frames);
        // For four frames the gains are about 0.854, 0.5, 0.146 and 0.
        const double gain = 0.5 + 0.5 * std::cos(std::numbers::pi * x);
        for (int c = 0; c < channels; ++c) {
            std::uint8_t* p = data + (i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) *
                                         static_cast<std::size_t>(bytes);
            writeSample(p, bytes, static_cast<std::int32_t>(std::lround(gain * readSample(p, bytes))));
        }
    }
}

std::size_t fadeFramesFor(int ms, int rate) {
    if (ms <= 0 || rate <= 0)
        return 0;
    // Widened before multiplying: 60000 ms at 44100 gives 2,646,000,000, too much for a 32-bit
    // int. Part frames are dropped, so 15 ms at 44100 is 661 frames.
    return static_cast<std::size_t>(static_cast<std::int64_t>(ms) * rate / 1000);
}

} // namespace tovin
