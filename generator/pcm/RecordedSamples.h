#pragma once

#include "PcmFormat.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovin {

// How the samples of a recording lie in bytes (a WAV file to analyse, a capture device): the
// output's integer encodings and also the ones recorders write that the output does not play,
// 32-bit integers and IEEE floats of 32 or 64 bits (little-endian), in interleaved frames.
struct RecordingLayout {
    int bits = 16;
    bool floating = false;
    int channels = 1;

    static RecordingLayout of(const PcmFormat& format) { return {format.bits(), false, format.channels()}; }
    int frameBytes() const { return bits / 8 * channels; }
    bool supported() const;
    // The largest value the layout holds, full scale being 1.0: a recording that reaches it may have
    // been clipped. Floats hold more, but 1.0 is where the sound card clips.
    double largestValue() const;
    // The output's format of the same samples, when it has one.
    std::optional<PcmFormat> pcm() const;
};

// Channel `channel` of `frames` whole frames at `data`, as shares of full scale, appended to `out`:
// the output's encodings through PcmFormat, the others here.
void appendRecordedChannel(const std::uint8_t* data, std::size_t frames, const RecordingLayout& layout,
                           int channel, std::vector<double>& out);

} // namespace tovin
