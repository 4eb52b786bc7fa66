#include "PcmFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace tovin {

namespace {

constexpr std::array<SampleEncoding, 2> kResolutions{SampleEncoding::Unsigned8, SampleEncoding::Signed16};

// The little-endian integer encodings keep a value's low `bytes` bytes.
inline void putLittle(std::uint8_t* p, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

std::optional<SampleEncoding> encodingWithBits(int bits) {
    for (const SampleEncodingInfo& e : kSampleEncodings) {
        if (e.bits == bits)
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

void PcmFormat::encodeEngine(const std::int32_t* values, int count, std::uint8_t* out) const {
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
