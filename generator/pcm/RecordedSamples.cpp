/*
 * Reads one channel out of interleaved recorded frames as doubles with full scale at 1.0. pcm()
 * maps a layout to a PcmFormat, which then decodes the samples; 64-bit floats have none and are
 * copied as they are.
 */
#include "RecordedSamples.h"

#include <cstring>

namespace tovin {

bool RecordingLayout::supported() const {
    return channels >= 1 && (pcm().has_value() || (floating && bits == 64));
}

std::optional<PcmFormat> RecordingLayout::pcm() const {
    std::optional<SampleEncoding> encoding;
    // Floats are chosen apart, since encodingWithBits(32) gives Signed32.
    if (!floating)
        encoding = encodingWithBits(bits);
    else if (bits == 32)
        encoding = SampleEncoding::Float32;
    if (!encoding || channels < 1)
        return std::nullopt;
    return PcmFormat(*encoding, channels);
}

double RecordingLayout::largestValue() const {
    if (floating)
        return 1.0;
    const std::optional<PcmFormat> format = pcm();
    // At 16 bits this is 32767 / 32768, just under 1.0.
    return format ? format->info().highest / format->info().unitScale : 1.0;
}

void appendRecordedChannel(const std::uint8_t* data, std::size_t frames, const RecordingLayout& layout,
                           int channel, std::vector<double>& out) {
    if (!layout.supported() || channel < 0 || channel >= layout.channels)
        return;
    const auto sampleBytes = static_cast<std::size_t>(layout.bits / 8);
    const auto frameBytes = static_cast<std::size_t>(layout.frameBytes());
    // Channel 1 of 16-bit stereo starts at byte 2 and advances 4 bytes a frame.
    const std::uint8_t* p = data + static_cast<std::size_t>(channel) * sampleBytes;
    out.reserve(out.size() + frames);
    if (const std::optional<PcmFormat> format = layout.pcm()) {
        for (std::size_t i = 0; i < frames; ++i, p += frameBytes)
            out.push_back(format->unit(p));
        return;
    }
    // What no output plays: doubles, which some recorders write.
    for (std::size_t i = 0; i < frames; ++i, p += frameBytes) {
        double v;
        // memcpy, as p need not be aligned for a double.
        std::memcpy(&v, p, sizeof v);
        out.push_back(v);
    }
}

} // namespace tovin
