#include "StopFade.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovin {

void fadeOutFrames(std::uint8_t* data, std::size_t frames, const AudioFormat& format) {
    const PcmFormat pcm = format.pcm();
    const auto bytes = static_cast<std::size_t>(pcm.sampleBytes());
    const int channels = std::max(format.channels, 1);
    for (std::size_t i = 0; i < frames; ++i) {
        // A raised cosine as the engine's ramps, but reaching zero on the last frame: after it the
        // device is closed, and whatever it would play next must already be silence.
        const double x = static_cast<double>(i + 1) / static_cast<double>(frames);
        const double gain = 0.5 + 0.5 * std::cos(std::numbers::pi * x);
        for (int c = 0; c < channels; ++c) {
            std::uint8_t* p =
                data + (i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * bytes;
            pcm.setValue(p, gain * pcm.value(p));
        }
    }
}

std::size_t fadeFramesFor(int ms, int rate) {
    if (ms <= 0 || rate <= 0)
        return 0;
    // Widened before multiplying: 60000 ms at 44100 gives 2,646,000,000, too much for a 32-bit
    // int. Part frames are dropped, so 15 ms at 44100 is 661 frames.
    return static_cast<std::size_t>(static_cast<std::int64_t>(ms) * rate / 1000);
}

} // namespace tovin
