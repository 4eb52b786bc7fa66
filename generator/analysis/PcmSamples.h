#pragma once

#include <cstdint>
#include <vector>

namespace tovin {

// Interleaved PCM as the output plays it (8 bit unsigned, 16 and 24 bit signed little-endian), read
// as samples of full scale 1.0: the largest value of the format is just under 1, the smallest -1.
// Appends channel `channel` of the `bytes` given (whole frames of `channels` channels) to `out`.
void appendPcmChannel(const std::uint8_t* data, int bytes, int bits, int channels, int channel,
                      std::vector<float>& out);

// One sample value of the format at `p`.
float pcmSample(const std::uint8_t* p, int bits);

} // namespace tovin
