#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tovin {

// How the samples of a recording (or of the sweep as played) lie in bytes: interleaved frames of
// `channels` samples of `bits` each, integers (8 bit unsigned, wider signed little-endian) or IEEE
// floats (32 or 64 bit, little-endian).
struct SampleLayout {
    int bits = 16;
    bool floating = false;
    int channels = 1;

    int frameBytes() const { return bits / 8 * channels; }
    bool supported() const;
    // The largest value the layout holds, full scale being 1.0: a recording that reaches it may
    // have been clipped. Floats hold more, but 1.0 is where the sound card clips.
    double largestValue() const;
};

// The one place of this measurement where samples are decoded: channel `channel` of `frames`
// whole frames at `data`, as values of full scale 1.0, appended to `out`.
void decodeChannel(const std::uint8_t* data, std::size_t frames, const SampleLayout& layout, int channel,
                   std::vector<double>& out);

// And encoded: mono samples of full scale 1.0 as the output plays them (8 or 16 bit), rounded to the
// nearest step and kept within the format.
std::vector<std::uint8_t> encodeMono(std::span<const double> samples, int bits);

} // namespace tovin
