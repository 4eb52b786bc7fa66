// The fade of a stop on the output's own bytes: every format falls smoothly to silence.
#include "StopFade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace tovin;

namespace {

// Reads sample i, counted across the channels, from little-endian bytes as a signed value. 8-bit
// samples are unsigned with silence at 128, so byte 248 gives 120.
std::int32_t sampleAt(const std::vector<std::uint8_t>& d, std::size_t i, int bits) {
    switch (bits) {
    case 8:
        return static_cast<std::int32_t>(d[i]) - 128;
    case 16:
        // The cast to 16 bits restores the sign: bytes 00 80 give -32768.
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(d[2 * i] | (d[2 * i + 1] << 8)));
    default: {
        const std::uint32_t u =
            d[3 * i] | (d[3 * i + 1] << 8) | (static_cast<std::uint32_t>(d[3 * i + 2]) << 16);
        // Moves bit 23 into the sign bit and back down, which fills the top byte with the sign:
        // 0x800000 becomes -8388608.
        return static_cast<std::int32_t>(u << 8) >> 8;
    }
    }
}

// The inverse of sampleAt, so a value written here reads back unchanged if it fits the width.
void putSample(std::vector<std::uint8_t>& d, std::size_t i, int bits, std::int32_t v) {
    const int bytes = bits / 8;
    if (bits == 8)
        v += 128;
    // Low byte first; the mask cuts off the bits above each byte, so -8388608 is stored as 00 00
    // 80 in 24 bits.
    for (int b = 0; b < bytes; ++b)
        d[i * static_cast<std::size_t>(bytes) + static_cast<std::size_t>(b)] =
            static_cast<std::uint8_t>((v >> (8 * b)) & 0xff);
}

} // namespace

// A constant full-scale signal (positive on the left, negative on the right) fades as a raised
// cosine: falling all the way, never rising, ending on silence, the channels alike.
TEST(StopFade, EveryFormatFallsAsARaisedCosineToSilence) {
    // The levels reach the ends of the ranges, including the most negative 16 and 24-bit values,
    // where a sign or rounding error would show.
    const struct {
        int bits;
        int channels;
        std::int32_t level;
    } cases[] = {{8, 1, 120},     {8, 2, 127},      {16, 1, 30000},
                 {16, 2, -32768}, {24, 1, 8000000}, {24, 2, -8388608}};
    constexpr std::size_t frames = 240; // 5 ms at 48000/s
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bit, " + std::to_string(c.channels) + " channels");
        const AudioFormat format{c.channels, 48000, *encodingWithBits(c.bits)};
        std::vector<std::uint8_t> data(frames * static_cast<std::size_t>(format.frameBytes()));
        // The second channel gets the opposite sign. Negating -32768 would give 32768, which 16
        // bits cannot hold, so a negative level is taken one lower, to 32767.
        for (std::size_t f = 0; f < frames; ++f)
            for (int ch = 0; ch < c.channels; ++ch)
                putSample(data, f * c.channels + ch, c.bits,
                          ch == 0 ? c.level : -c.level - (c.level < 0 ? 1 : 0));
        fadeOutFrames(data.data(), frames, format);
        // Gain of the preceding frame. It is updated only after a frame's last channel, so both
        // channels are compared with the same earlier frame.
        double previous = 1.0;
        for (std::size_t f = 0; f < frames; ++f) {
            for (int ch = 0; ch < c.channels; ++ch) {
                const std::int32_t original = ch == 0 ? c.level : -c.level - (c.level < 0 ? 1 : 0);
                const double gain =
                    static_cast<double>(sampleAt(data, f * c.channels + ch, c.bits)) / original;
                // Counting from f + 1 makes the first frame already quieter and the last exactly
                // silent: frame 119 of 240 gives 0.5, frame 239 gives 0.
                const double expected = 0.5 + 0.5 * std::cos(M_PI * static_cast<double>(f + 1) / frames);
                // Allows one step of the sample's integer scale for rounding, at level 120 about
                // 0.0083.
                EXPECT_NEAR(gain, expected, 1.0 / std::abs(original) + 1e-9) << "frame " << f;
                EXPECT_LE(gain, previous + 1.0 / std::abs(original)) << "frame " << f;
                if (ch == c.channels - 1)
                    previous = gain;
            }
        }
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_EQ(sampleAt(data, (frames - 1) * c.channels + ch, c.bits), 0);
    }
    // 48000 frames a second times 5 ms is 240 frames; no time means no frames.
    EXPECT_EQ(fadeFramesFor(5, 48000), 240u);
    EXPECT_EQ(fadeFramesFor(0, 48000), 0u);
}

// Every encoding of the table, 32 bits and floats too, fades the same way, read through the format.
TEST(StopFade, EveryEncodingFadesAlike) {
    constexpr std::size_t frames = 480;
    // Walks the table itself, so an encoding added there is tested without a change here.
    for (const SampleEncodingInfo& e : sampleEncodings()) {
        SCOPED_TRACE(e.name);
        const AudioFormat format{2, 96000, e.encoding};
        const PcmFormat pcm = format.pcm();
        std::vector<std::uint8_t> data(frames * static_cast<std::size_t>(pcm.frameBytes()));
        // Even indices are the left channel, odd ones the right, each with its own level and sign.
        for (std::size_t i = 0; i < 2 * frames; ++i)
            pcm.setUnit(data.data() + i * static_cast<std::size_t>(pcm.sampleBytes()), i % 2 ? -0.9 : 0.75);
        fadeOutFrames(data.data(), frames, format);
        for (std::size_t f = 0; f < frames; ++f) {
            const double expected = 0.5 + 0.5 * std::cos(M_PI * static_cast<double>(f + 1) / frames);
            for (int ch = 0; ch < 2; ++ch) {
                const double u = pcm.unit(data.data() + (2 * f + static_cast<std::size_t>(ch)) *
                                                            static_cast<std::size_t>(pcm.sampleBytes()));
                // One step of the encoding for rounding, plus a little for the precision of
                // floats.
                EXPECT_NEAR(u, (ch ? -0.9 : 0.75) * expected, 1.0 / e.unitScale + 1e-7) << "frame " << f;
            }
        }
        // The last sample must be exactly zero, without tolerance, so that no step remains at the
        // end.
        EXPECT_EQ(pcm.unit(data.data() + data.size() - static_cast<std::size_t>(pcm.sampleBytes())), 0.0);
    }
}
