#pragma once

#include "PlaybackTap.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tovin {

// The sound the output has played lately, one ring of samples per channel, and where in it the ear
// is now: each buffer arrives as it begins to sound, and the time since then moves the play
// position through it at the sample rate (never past its end), so a picture drawn at any moment
// shows what is heard at that moment.
class PlayedSignal : public PlaybackTap {
public:
    using Clock = std::function<double()>; // milliseconds on any steady clock

    // Keeps at least `seconds` of sound. The clock is the steady clock unless one is given.
    explicit PlayedSignal(double seconds = 1.0, Clock clock = {});

    // PlaybackTap
    void playing(const std::uint8_t* data, int size, const AudioFormat& format) override;
    void stopped() override;

    bool sounding() const { return m_sounding; }
    int sampleRate() const { return m_rate; }
    int channels() const { return static_cast<int>(m_rings.size()); }
    // Frames heard so far since the last start, counted to the play position now.
    std::int64_t playPosition() const;

    // The `count` samples of `channel` that end at the play position, oldest first; silence where
    // nothing was played (before the start, after a stop, a channel the sound does not have).
    void latest(int channel, int count, std::vector<float>& out) const;

private:
    Clock m_clock;
    double m_seconds;
    int m_rate = 0;
    bool m_sounding = false;
    std::vector<std::vector<float>> m_rings;
    std::int64_t m_written = 0;     // frames put in the rings since the start
    std::int64_t m_bufferStart = 0; // the frame the sounding buffer starts at
    std::int64_t m_bufferFrames = 0;
    double m_bufferTime = 0; // when it began to sound
    std::vector<float> m_decoded;
};

} // namespace tovin
