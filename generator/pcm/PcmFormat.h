#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace tovin {

// The sample encodings the program knows, each one row of sampleEncodings().
enum class SampleEncoding : std::uint8_t { Unsigned8, Signed16, Signed24 };

// One row of the table: everything the program needs to know of an encoding.
struct SampleEncodingInfo {
    SampleEncoding encoding;
    int bits;  // the resolution the format is named by
    int bytes; // bytes of one sample in a frame
    // The range of a sample's signed value (an unsigned encoding is shifted by its middle value).
    std::int32_t lowest;
    std::int32_t highest;
    // The value that reads as full scale (1.0): a full-scale sine peaks just below it.
    double unitScale;
    // The engine computes whole values up to this scale for the encoding and packs them as
    // encodeEngine() says: 8 bits keep the value's upper byte, so the engine works at 16 bits' scale.
    std::int32_t engineScale;
    // A closed pulse gate holds the last value, and phase and sweep stand still in the gap.
    bool holdsInPulseGaps;
    const char* name;         // as messages name the encoding
    const char* listText;     // as the window's resolution list shows it
    const char* commandValue; // as --resolution names it
};

// The widest sample of any encoding, in bytes.
inline constexpr int kMaxSampleBytes = 4;

// The rows, in the order of the enum.
inline constexpr std::array<SampleEncodingInfo, 3> kSampleEncodings{{
    {SampleEncoding::Unsigned8, 8, 1, -128, 127, 128.0, 32767, true, "8 bit unsigned", "8 bit", "8"},
    {SampleEncoding::Signed16, 16, 2, -32768, 32767, 32768.0, 32767, false, "16 bit signed little-endian",
     "16 bit", "16"},
    {SampleEncoding::Signed24, 24, 3, -8388608, 8388607, 8388608.0, 8388607, false,
     "24 bit signed little-endian, 3 bytes", "24 bit", "24"},
}};

inline std::span<const SampleEncodingInfo> sampleEncodings() {
    return kSampleEncodings;
}
inline const SampleEncodingInfo& encodingInfo(SampleEncoding encoding) {
    return kSampleEncodings[static_cast<std::size_t>(encoding)];
}
// The integer encoding of `bits` bits per sample, if there is one.
std::optional<SampleEncoding> encodingWithBits(int bits);

// The encodings of the resolution list, in the list's order ("8 bit", "16 bit"): a stored or chosen
// resolution index is a position here. The one rule from the resolution choice to a format.
std::span<const SampleEncoding> resolutionEncodings();
// The encoding of a resolution index; an index outside the list takes the nearest end of it.
SampleEncoding resolutionEncoding(int index);

// Interleaved PCM frames of one encoding and a number of channels: the layout of a frame, and the
// one home of turning sample values into bytes and back.
class PcmFormat {
public:
    PcmFormat() = default;
    PcmFormat(SampleEncoding encoding, int channels) : m_encoding(encoding), m_channels(channels) {}

    SampleEncoding encoding() const { return m_encoding; }
    const SampleEncodingInfo& info() const { return encodingInfo(m_encoding); }
    int channels() const { return m_channels; }
    int bits() const { return info().bits; }
    int sampleBytes() const { return info().bytes; }
    int frameBytes() const { return info().bytes * m_channels; }
    std::int32_t engineScale() const { return info().engineScale; }
    bool holdsInPulseGaps() const { return info().holdsInPulseGaps; }
    PcmFormat withChannels(int channels) const { return {m_encoding, channels}; }
    bool operator==(const PcmFormat&) const = default;

    // The zero line over `bytes` bytes; a tail shorter than a sample gets the zero line's bytes too.
    void fillSilence(std::uint8_t* out, std::size_t bytes) const;

    // `count` whole values on the engine's scale into consecutive samples: at 8 bits the byte is
    // value div 256 + 128 (the division truncates), the wider encodings keep the value's low bits.
    void encodeEngine(const std::int32_t* values, int count, std::uint8_t* out) const;

    // One sample as its signed value (8 bits: the byte minus 128) and back; setValue rounds to the
    // nearest whole value, halves away from zero, and limits it to the encoding's range.
    double value(const std::uint8_t* sample) const {
        switch (m_encoding) {
        case SampleEncoding::Unsigned8:
            return static_cast<double>(sample[0]) - 128.0;
        case SampleEncoding::Signed16:
            return static_cast<std::int16_t>(static_cast<std::uint16_t>(sample[0] | (sample[1] << 8)));
        case SampleEncoding::Signed24:
            return static_cast<std::int32_t>(
                       static_cast<std::uint32_t>(sample[0] | (sample[1] << 8) | (sample[2] << 16)) << 8) >>
                   8; // the sign from bit 23
        }
        return 0.0;
    }
    void setValue(std::uint8_t* sample, double value) const {
        const SampleEncodingInfo& e = info();
        const double v = std::isnan(value) ? 0.0
                                           : std::clamp(value, static_cast<double>(e.lowest),
                                                        static_cast<double>(e.highest));
        // Halves away from zero, without a call into the maths library.
        const double whole = std::trunc(v);
        const double part = v - whole;
        const auto n = static_cast<std::int32_t>(whole) + (part >= 0.5 ? 1 : (part <= -0.5 ? -1 : 0));
        switch (m_encoding) {
        case SampleEncoding::Unsigned8:
            sample[0] = static_cast<std::uint8_t>(n + 128);
            break;
        case SampleEncoding::Signed16:
            sample[0] = static_cast<std::uint8_t>(n & 0xFF);
            sample[1] = static_cast<std::uint8_t>((n >> 8) & 0xFF);
            break;
        case SampleEncoding::Signed24:
            sample[0] = static_cast<std::uint8_t>(n & 0xFF);
            sample[1] = static_cast<std::uint8_t>((n >> 8) & 0xFF);
            sample[2] = static_cast<std::uint8_t>((n >> 16) & 0xFF);
            break;
        }
    }

    // One sample copied, and one sample of the zero line: the few bytes moved without a call.
    void copySample(const std::uint8_t* from, std::uint8_t* to) const {
        switch (sampleBytes()) {
        case 1:
            to[0] = from[0];
            return;
        case 2:
            std::memcpy(to, from, 2);
            return;
        case 3:
            std::memcpy(to, from, 3);
            return;
        default:
            std::memcpy(to, from, kMaxSampleBytes);
            return;
        }
    }
    void silence(std::uint8_t* sample) const {
        const std::uint8_t zero[kMaxSampleBytes] = {};
        if (m_encoding == SampleEncoding::Unsigned8)
            sample[0] = 0x80;
        else
            copySample(zero, sample);
    }

    // Negates one sample in place, limited to the encoding's range (the lowest value becomes the
    // highest).
    void negate(std::uint8_t* sample) const {
        switch (m_encoding) {
        case SampleEncoding::Unsigned8:
            sample[0] = sample[0] == 0 ? 255 : static_cast<std::uint8_t>(256 - sample[0]);
            break;
        case SampleEncoding::Signed16:
        case SampleEncoding::Signed24: {
            const SampleEncodingInfo& e = info();
            const auto v = static_cast<std::int32_t>(value(sample));
            const std::int32_t n = v == e.lowest ? e.highest : -v;
            for (int i = 0; i < e.bytes; ++i)
                sample[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(n) >> (8 * i));
            break;
        }
        }
    }

    // One sample as a share of full scale (value / unitScale: the largest value is just under 1,
    // the smallest -1), and back.
    double unit(const std::uint8_t* sample) const;
    void setUnit(std::uint8_t* sample, double unit) const;

    // Appends channel `channel` of the whole frames in `bytes` bytes at `data` to `out`, as shares
    // of full scale.
    void appendChannel(const std::uint8_t* data, std::size_t bytes, int channel,
                       std::vector<float>& out) const;

private:
    SampleEncoding m_encoding = SampleEncoding::Signed16;
    int m_channels = 1;
};

} // namespace tovin
