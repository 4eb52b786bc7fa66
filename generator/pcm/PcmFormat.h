#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace tovin {

// The sample encodings the program knows, each one row of sampleEncodings().
enum class SampleEncoding : std::uint8_t { Unsigned8, Signed16, Signed24, Signed32, Float32 };

// One row of the table: everything the program needs to know of an encoding.
struct SampleEncodingInfo {
    SampleEncoding encoding;
    int bits;      // the resolution the format is named by
    int bytes;     // bytes of one sample in a frame
    bool floating; // IEEE single precision, full scale -1.0 to 1.0; otherwise a whole number
    // The range of a sample's signed value (an unsigned encoding is shifted by its middle value; a
    // float reads as its value times unitScale).
    std::int32_t lowest;
    std::int32_t highest;
    // The value that reads as full scale (1.0): a full-scale sine peaks just below it.
    double unitScale;
    // The engine computes whole values up to this scale for the encoding and packs them as
    // encodeEngine() says: 8 bits keep the value's upper byte, so the engine works at 16 bits' scale.
    std::int32_t engineScale;
    // Engine units per step of the encoding without dither: 8 bits keep the upper byte of the 16-bit
    // scale, every other encoding the engine's whole value.
    std::int32_t engineStep;
    // With dither the engine computes this many times finer (0: the encoding is never dithered, as
    // its steps lie far below anything audible), and each sample gets triangular noise of +-1 step
    // before it is rounded to the encoding's steps.
    std::int32_t ditherFactor;
    // A closed pulse gate holds the last value, and phase and sweep stand still in the gap.
    bool holdsInPulseGaps;
    // Bytes of the buffer-size list that make one sample of a channel: the list counts the bytes
    // of 16-bit samples at every resolution above 8 bits, so a buffer lasts as long at each of them.
    int bufferListBytes;
    const char* name;         // as messages name the encoding
    const char* listText;     // as the window's resolution list shows it
    const char* commandValue; // as --resolution names it
};

// The widest sample of any encoding, in bytes.
inline constexpr int kMaxSampleBytes = 4;

inline constexpr std::int32_t kInt32Lowest = -2147483647 - 1;
inline constexpr std::int32_t kInt32Highest = 2147483647;

// The rows, in the order of the enum. 32-bit integers and floats are computed on the scale of
// 2^31 - 1: a float sample is that value times 2^-31, so level 100 is full scale, 1.0.
inline constexpr std::array<SampleEncodingInfo, 5> kSampleEncodings{{
    {SampleEncoding::Unsigned8, 8, 1, false, -128, 127, 128.0, 32767, 256, 65536, true, 1, "8 bit unsigned",
     "8 bit", "8"},
    {SampleEncoding::Signed16, 16, 2, false, -32768, 32767, 32768.0, 32767, 1, 65536, false, 2,
     "16 bit signed little-endian", "16 bit", "16"},
    {SampleEncoding::Signed24, 24, 3, false, -8388608, 8388607, 8388608.0, 8388607, 1, 0, false, 2,
     "24 bit signed little-endian, 3 bytes", "24 bit", "24"},
    {SampleEncoding::Signed32, 32, 4, false, kInt32Lowest, kInt32Highest, 2147483648.0, kInt32Highest, 1, 0,
     false, 2, "32 bit signed little-endian", "32 bit", "32"},
    {SampleEncoding::Float32, 32, 4, true, kInt32Lowest, kInt32Highest, 2147483648.0, kInt32Highest, 1, 0,
     false, 2, "32 bit float little-endian", "float", "float"},
}};

inline std::span<const SampleEncodingInfo> sampleEncodings() {
    return kSampleEncodings;
}
inline const SampleEncodingInfo& encodingInfo(SampleEncoding encoding) {
    return kSampleEncodings[static_cast<std::size_t>(encoding)];
}
// The integer encoding of `bits` bits per sample, if there is one.
std::optional<SampleEncoding> encodingWithBits(int bits);

// The encodings of the resolution list, in the list's order ("8 bit", "16 bit", then "24 bit",
// "32 bit", "float"): a stored or chosen resolution index is a position here. The one rule from the
// resolution choice to a format.
std::span<const SampleEncoding> resolutionEncodings();
// The encoding of a resolution index; an index outside the list takes the nearest end of it.
SampleEncoding resolutionEncoding(int index);

// Triangular (TPDF) dither noise: the difference of two uniform draws, from -1 to 1 step of the
// output, each a multiple of 2^-32 (exact in a double). The sequence follows from its seed alone, so a
// dithered render is the same every time; each voice of a tone takes a stream of its own, so two
// voices never carry the same noise.
class DitherNoise {
public:
    // Starts the sequence of `seed` in stream `stream`.
    void start(std::uint64_t seed, std::uint32_t stream);
    // Forgets where it stood: the next sample starts the sequence again (a new tone).
    void reset() { m_started = false; }
    bool started() const { return m_started; }
    void setStream(std::uint32_t stream) { m_stream = stream; }
    std::uint32_t stream() const { return m_stream; }

    double next() {
        // splitmix64: one 64-bit draw gives both uniform halves.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return (static_cast<double>(z >> 32) - static_cast<double>(z & 0xFFFFFFFFu)) * 0x1p-32;
    }

private:
    std::uint64_t m_state = 0;
    std::uint32_t m_stream = 0;
    bool m_started = false;
};

// Interleaved PCM frames of one encoding and a number of channels: the layout of a frame, and the
// one home of turning sample values into bytes and back.
class PcmFormat {
public:
    PcmFormat() = default;
    PcmFormat(SampleEncoding encoding, int channels) : m_encoding(encoding), m_channels(channels) {}

    // The same format written with triangular dither from `seed` where the encoding takes dither
    // (8 and 16 bits); otherwise the format as it is.
    PcmFormat withDither(std::uint64_t seed) const {
        PcmFormat f = *this;
        f.m_dithered = info().ditherFactor > 0;
        f.m_ditherSeed = seed;
        return f;
    }
    bool dithered() const { return m_dithered; }

    SampleEncoding encoding() const { return m_encoding; }
    const SampleEncodingInfo& info() const { return encodingInfo(m_encoding); }
    int channels() const { return m_channels; }
    int bits() const { return info().bits; }
    int sampleBytes() const { return info().bytes; }
    int frameBytes() const { return info().bytes * m_channels; }
    // The scale the engine computes whole values on for this format: finer with dither.
    std::int32_t engineScale() const { return info().engineScale * (m_dithered ? info().ditherFactor : 1); }
    // The resting level of the positive offset on that scale: half the scale, so that 16384 is the
    // resting value on the scale of 32767.
    std::int32_t restingLevel() const {
        const std::int64_t half = (static_cast<std::int64_t>(info().engineScale) + 1) / 2;
        return static_cast<std::int32_t>(half * (m_dithered ? info().ditherFactor : 1));
    }
    bool holdsInPulseGaps() const { return info().holdsInPulseGaps; }
    // The bytes of a buffer of `listBytes` bytes of the buffer-size list in this format, each of
    // its channels holding as many samples as the list's bytes hold at 16 bits (at 8 bits: one a byte).
    int bufferBytes(int listBytes) const {
        return static_cast<int>(static_cast<long long>(listBytes) * frameBytes() / info().bufferListBytes);
    }
    PcmFormat withChannels(int channels) const {
        PcmFormat f = *this;
        f.m_channels = channels;
        return f;
    }
    bool operator==(const PcmFormat&) const = default;

    // The zero line over `bytes` bytes; a tail shorter than a sample gets the zero line's bytes too.
    void fillSilence(std::uint8_t* out, std::size_t bytes) const;

    // `count` whole values on the engine's scale into consecutive samples: at 8 bits the byte is
    // value div 256 + 128 (the division truncates), the wider integer encodings keep the value's low
    // bits, a float is the value times 2^-31. Dithered, each value gets the next of `noise` (started
    // from the format's seed when it has not been) and is rounded to the nearest step.
    void encodeEngine(const std::int32_t* values, int count, std::uint8_t* out,
                      DitherNoise* noise = nullptr) const;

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
        case SampleEncoding::Signed32:
            return static_cast<std::int32_t>(little32(sample));
        case SampleEncoding::Float32:
            return static_cast<double>(std::bit_cast<float>(little32(sample))) * info().unitScale;
        }
        return 0.0;
    }
    // A float sample keeps the value as it is, limited to full scale.
    void setValue(std::uint8_t* sample, double value) const {
        const SampleEncodingInfo& e = info();
        if (e.floating) {
            const double v = std::isnan(value) ? 0.0 : std::clamp(value / e.unitScale, -1.0, 1.0);
            putLittle32(sample, std::bit_cast<std::uint32_t>(static_cast<float>(v)));
            return;
        }
        const double v = std::isnan(value) ? 0.0
                                           : std::clamp(value, static_cast<double>(e.lowest),
                                                        static_cast<double>(e.highest));
        // Halves away from zero, without a call into the maths library.
        const double whole = std::trunc(v);
        const double part = v - whole;
        const std::int64_t n = static_cast<std::int64_t>(whole) + (part >= 0.5 ? 1 : (part <= -0.5 ? -1 : 0));
        putWhole(sample, static_cast<std::int32_t>(std::clamp<std::int64_t>(n, e.lowest, e.highest)));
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
        case SampleEncoding::Signed24:
        case SampleEncoding::Signed32: {
            const SampleEncodingInfo& e = info();
            const auto v = static_cast<std::int32_t>(value(sample));
            putWhole(sample, v == e.lowest ? e.highest : -v);
            break;
        }
        case SampleEncoding::Float32:
            putLittle32(sample, std::bit_cast<std::uint32_t>(-std::bit_cast<float>(little32(sample))));
            break;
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
    static std::uint32_t little32(const std::uint8_t* p) {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    static void putLittle32(std::uint8_t* p, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    // A whole value within the range of an integer encoding, as its bytes.
    void putWhole(std::uint8_t* sample, std::int32_t n) const {
        if (m_encoding == SampleEncoding::Unsigned8) {
            sample[0] = static_cast<std::uint8_t>(n + 128);
            return;
        }
        for (int i = 0; i < info().bytes; ++i)
            sample[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(n) >> (8 * i));
    }
    void encodeDithered(const std::int32_t* values, int count, std::uint8_t* out, DitherNoise& noise) const;

    SampleEncoding m_encoding = SampleEncoding::Signed16;
    int m_channels = 1;
    bool m_dithered = false;
    std::uint64_t m_ditherSeed = 0;
};

} // namespace tovin
