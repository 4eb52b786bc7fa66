#include "RecordedSamples.h"

#include <cstring>

namespace tovin {

bool RecordingLayout::supported() const {
    if (channels < 1)
        return false;
    if (floating)
        return bits == 32 || bits == 64;
    return bits == 32 || encodingWithBits(bits).has_value();
}

std::optional<PcmFormat> RecordingLayout::pcm() const {
    const std::optional<SampleEncoding> encoding = floating ? std::nullopt : encodingWithBits(bits);
    if (!encoding || channels < 1)
        return std::nullopt;
    return PcmFormat(*encoding, channels);
}

double RecordingLayout::largestValue() const {
    if (floating)
        return 1.0;
    if (const std::optional<PcmFormat> format = pcm())
        return format->info().highest / format->info().unitScale;
    return 2147483647.0 / 2147483648.0;
}

void appendRecordedChannel(const std::uint8_t* data, std::size_t frames, const RecordingLayout& layout,
                           int channel, std::vector<double>& out) {
    if (!layout.supported() || channel < 0 || channel >= layout.channels)
        return;
    const auto sampleBytes = static_cast<std::size_t>(layout.bits / 8);
    const auto frameBytes = static_cast<std::size_t>(layout.frameBytes());
    const std::uint8_t* p = data + static_cast<std::size_t>(channel) * sampleBytes;
    out.reserve(out.size() + frames);
    if (const std::optional<PcmFormat> format = layout.pcm()) {
        for (std::size_t i = 0; i < frames; ++i, p += frameBytes)
            out.push_back(format->unit(p));
        return;
    }
    for (std::size_t i = 0; i < frames; ++i, p += frameBytes) {
        if (layout.floating && layout.bits == 32) {
            float v;
            std::memcpy(&v, p, sizeof v);
            out.push_back(v);
        } else if (layout.floating) {
            double v;
            std::memcpy(&v, p, sizeof v);
            out.push_back(v);
        } else {
            const std::uint32_t u =
                p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
            out.push_back(static_cast<std::int32_t>(u) / 2147483648.0);
        }
    }
}

} // namespace tovin
