#include "PcmFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace tovin {

namespace {

// The two resolutions of old first, at their places; the wider ones after them.
constexpr std::array<SampleEncoding, 5> kResolutions{SampleEncoding::Unsigned8, SampleEncoding::Signed16,
                                                     SampleEncoding::Signed24, SampleEncoding::Signed32,
                                                     SampleEncoding::Float32};

// The little-endian integer encodings keep a value's low `bytes` bytes.
inline void putLittle(std::uint8_t* p, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

std::optional<SampleEncoding> encodingWithBits(int bits) {
    for (const SampleEncodingInfo& e : kSampleEncodings) {
        if (e.bits == bits && !e.floating)
            return e.encoding;
    }
    return std::nullopt;
}

std::span<const SampleEncoding> resolutionEncodings() {
    return kResolutions;
}

SampleEncoding resolutionEncoding(int index) {
    return kResolutions[static_cast<std::size_t>(
        std::clamp(index, 0, static_cast<int>(kResolutions.size()) - 1))];
}

void PcmFormat::fillSilence(std::uint8_t* out, std::size_t bytes) const {
    std::memset(out, m_encoding == SampleEncoding::Unsigned8 ? 0x80 : 0x00, bytes);
}

void DitherNoise::start(std::uint64_t seed, std::uint32_t stream) {
    // Seeds and streams next to each other start far apart: the state is mixed once before use.
    m_state = seed + stream * 0xD1B54A32D192ED03ull;
    m_stream = stream;
    next();
    m_started = true;
}

void PcmFormat::encodeDithered(const std::int32_t* values, int count, std::uint8_t* out,
                               DitherNoise& noise) const {
    const SampleEncodingInfo& e = info();
    if (!noise.started())
        noise.start(m_ditherSeed, noise.stream());
    // The step is a power of two: every operation below is exact, so the result depends on nothing
    // but the value and the noise.
    const double perStep = 1.0 / (static_cast<double>(e.engineStep) * e.ditherFactor);
    const auto lowest = static_cast<double>(e.lowest);
    const auto highest = static_cast<double>(e.highest);
    for (int i = 0; i < count; ++i) {
        const double step = std::floor(static_cast<double>(values[i]) * perStep + noise.next() + 0.5);
        putWhole(out + static_cast<std::ptrdiff_t>(i) * e.bytes,
                 static_cast<std::int32_t>(std::clamp(step, lowest, highest)));
    }
}

void PcmFormat::encodeEngine(const std::int32_t* values, int count, std::uint8_t* out,
                             DitherNoise* noise) const {
    if (m_dithered && noise) {
        encodeDithered(values, count, out, *noise);
        return;
    }
    switch (m_encoding) {
    case SampleEncoding::Unsigned8:
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<std::uint8_t>(values[i] / 256 + 128);
        break;
    case SampleEncoding::Signed16:
        for (int i = 0; i < count; ++i) {
            const auto bits = static_cast<std::uint16_t>(values[i]);
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(out + 2 * i, &bits, 2); // the same bytes, in a loop that vectorises
            } else {
                out[2 * i] = static_cast<std::uint8_t>(bits & 0xFF);
                out[2 * i + 1] = static_cast<std::uint8_t>(bits >> 8);
            }
        }
        break;
    case SampleEncoding::Signed24:
        for (int i = 0; i < count; ++i)
            putLittle(out + 3 * i, static_cast<std::uint32_t>(values[i]), 3);
        break;
    case SampleEncoding::Signed32:
        for (int i = 0; i < count; ++i)
            putLittle(out + 4 * i, static_cast<std::uint32_t>(values[i]), 4);
        break;
    case SampleEncoding::Float32:
        // Times 2^-31 is exact in a double: the one rounding is the float's own.
        for (int i = 0; i < count; ++i) {
            const auto f = static_cast<float>(static_cast<double>(values[i]) * 0x1p-31);
            putLittle(out + 4 * i, std::bit_cast<std::uint32_t>(f), 4);
        }
        break;
    }
}

double PcmFormat::unit(const std::uint8_t* sample) const {
    return value(sample) / info().unitScale;
}

void PcmFormat::setUnit(std::uint8_t* sample, double unit) const {
    setValue(sample, unit * info().unitScale);
}

void PcmFormat::appendChannel(const std::uint8_t* data, std::size_t bytes, int channel,
                              std::vector<float>& out) const {
    const int frame = frameBytes();
    if (frame <= 0 || channel < 0 || channel >= m_channels)
        return;
    const std::size_t frames = bytes / static_cast<std::size_t>(frame);
    out.reserve(out.size() + frames);
    const std::uint8_t* p = data + channel * sampleBytes();
    for (std::size_t i = 0; i < frames; ++i, p += frame)
        out.push_back(static_cast<float>(unit(p)));
}

} // namespace tovin
