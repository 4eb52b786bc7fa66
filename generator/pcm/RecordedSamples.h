#pragma once

#include "PcmFormat.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovin {

// How the samples of a recording lie in bytes (a WAV file to analyse, a capture device): the
// output's encodings, and IEEE doubles (little-endian), which some recorders write and no output
// plays, in interleaved frames.
struct RecordingLayout {
    int bits = 16;
    bool floating = false;
    int channels = 1;

    static RecordingLayout of(const PcmFormat& format) {
        return {format.bits(), format.info().floating, format.channels()};
    }
    int frameBytes() const { return bits / 8 * channels; }
    bool supported() const;
    // The largest value the layout holds, full scale being 1.0: a recording that reaches it may have
    // been clipped. Floats hold more, but 1.0 is where the sound card clips.
    double largestValue() const;
    // The output's format of the same samples, when it has one.
    std::optional<PcmFormat> pcm() const;
};

// Channel `channel` of `frames` whole frames at `data`, as shares of full scale, appended to `out`:
// the output's encodings through PcmFormat, doubles here.
void appendRecordedChannel(const std::uint8_t* data, std::size_t frames, const RecordingLayout& layout,
                           int channel, std::vector<double>& out);

} // namespace tovin
