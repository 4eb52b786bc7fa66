/*
 * Converts between interleaved sample bytes and doubles with full scale 1.0. SampleLayout says
 * which formats are readable and where their positive end lies; decodeChannel relies on it to step
 * through the frames and picks one conversion per format. encodeMono goes the other way for mono
 * output in 8 or 16 bit. Both directions scale integers by a power of two, so negative full scale
 * is exactly -1.0 while the positive end stays one step short of 1.0.
 */
#include "MeasurePcm.h"

#include "PcmSamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovin {

bool SampleLayout::supported() const {
    if (channels < 1)
        return false;
    if (floating)
        return bits == 32 || bits == 64;
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

double SampleLayout::largestValue() const {
    if (floating)
        return 1.0;
    switch (bits) {
    case 8:
        return 127.0 / 128.0;
    case 24:
        return 8388607.0 / 8388608.0;
    case 32:
        return 2147483647.0 / 2147483648.0;
    default:
        return 32767.0 / 32768.0;
    }
}

void decodeChannel(const std::uint8_t* data, std::size_t frames, const SampleLayout& layout, int channel,
                   std::vector<double>& out) {
    // An unsupported layout or a channel outside the frame leaves `out` as it was, with no error
    // reported, so the caller has to check beforehand.
    if (!layout.supported() || channel < 0 || channel >= layout.channels)
        return;
    const std::size_t sampleBytes = static_cast<std::size_t>(layout.bits / 8);
    const std::size_t frameBytes = static_cast<std::size_t>(layout.frameBytes());
    const std::uint8_t* p = data + static_cast<std::size_t>(channel) * sampleBytes;
    out.reserve(out.size() + frames);
    for (std::size_t i = 0; i < frames; ++i, p += frameBytes) {
        if (layout.floating && layout.bits == 32) {
            float v;
            // Copied rather than cast, because a sample in a byte buffer need not be aligned for
            // its type.
            std::memcpy(&v, p, sizeof v);
            out.push_back(v);
        } else if (layout.floating) {
            double v;
            std::memcpy(&v, p, sizeof v);
            out.push_back(v);
        } else if (layout.bits == 32) {
            // The top byte is widened to unsigned before the shift, so its high bit never lands in
            // the sign of an int. Bytes 00 00 00 80 become -2147483648 and decode to -1.0.
            const std::uint32_t u =
                p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
            out.push_back(static_cast<std::int32_t>(u) / 2147483648.0);
        } else {
            // What the signal view reads too: 8, 16 and 24 bit as the output plays them.
            out.push_back(pcmSample(p, layout.bits));
        }
    }
}

std::vector<std::uint8_t> encodeMono(std::span<const double> samples, int bits) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(samples.size() * (bits == 8 ? 1 : 2));
    for (const double s : samples) {
        if (bits == 8) {
            // Clamped after rounding: 1.0 gives 128, is held at 127 and stored as 255, while 0.0
            // is stored as 128 and -1.0 as 0.
            const long v = std::clamp(std::lround(s * 128.0), -128L, 127L);
            bytes.push_back(static_cast<std::uint8_t>(v + 128));
        } else {
            // Every width other than 8 is written as 16 bit, low byte first: 1.0 is held at 32767
            // and stored as FF 7F.
            const long v = std::clamp(std::lround(s * 32768.0), -32768L, 32767L);
            const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
            bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        }
    }
    return bytes;
}

} // namespace tovin
