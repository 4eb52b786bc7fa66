/*
 * Decodes one channel of interleaved PCM by stepping a pointer from frame to frame.
 */
#include "PcmSamples.h"

namespace tovin {

float pcmSample(const std::uint8_t* p, int bits) {
    switch (bits) {
    case 8:
        return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 24: {
        std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
        // Bit 23 is the sign: 0xFFFFFF reads as 16777215, and taking off 16777216 gives -1.
        if (v & 0x800000)
            v -= 0x1000000;
        return static_cast<float>(v) / 8388608.0f;
    }
    default:
        return static_cast<float>(static_cast<std::int16_t>(p[0] | (p[1] << 8))) / 32768.0f;
    }
}

void appendPcmChannel(const std::uint8_t* data, int bytes, int bits, int channels, int channel,
                      std::vector<float>& out) {
    const int sampleBytes = bits / 8;
    const int frameBytes = sampleBytes * channels;
    // A sample size below 8 bits gives a frame of 0 bytes, which would divide by zero below.
    if (frameBytes <= 0 || channel < 0 || channel >= channels)
        return;
    // The division drops an incomplete frame at the end.
    const int frames = bytes / frameBytes;
    out.reserve(out.size() + static_cast<std::size_t>(frames));
    const std::uint8_t* p = data + channel * sampleBytes;
    for (int i = 0; i < frames; ++i, p += frameBytes)
        out.push_back(pcmSample(p, bits));
}

} // namespace tovin
