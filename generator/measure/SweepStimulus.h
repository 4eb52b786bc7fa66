#pragma once

#include "PcmFormat.h"

#include <cstdint>
#include <vector>

namespace tovin {

// What a measurement plays: the sample rate and encoding of the output, the level in the
// generator's steps (100 is full scale, each step 1 dB) and the sweep's length in whole seconds.
struct SweepSettings {
    static constexpr int kMinSeconds = 1;
    static constexpr int kMaxSeconds = 60;
    static constexpr int kDefaultSeconds = 5;
    static constexpr int kDefaultLevel = 90;

    int sampleRate = 48000;
    SampleEncoding encoding = SampleEncoding::Signed16;
    int level = kDefaultLevel;
    int seconds = kDefaultSeconds;
};

// The measurement's stimulus: silence, an exponential sweep, silence for the tail.
// The sweep is x(t) = A sin(2 pi k (e^(t/L) - 1)) with k a whole number, from f1 = k / L to f2 =
// 0.48 Fs over exactly the settings' seconds: with k whole, the n-th harmonic of every sample is
// the sweep itself L ln n earlier, in phase, so after deconvolution the harmonics sit at known
// times before the response. It fades in over its first half octave and out above 0.465 Fs, both
// outside the band that is reported.
class SweepStimulus {
public:
    static constexpr double kLeadInSeconds = 0.5; // before the sweep: the noise floor is measured here
    static constexpr double kTailSeconds = 1.0;   // after it: room for the latency and the decay

    explicit SweepStimulus(const SweepSettings& settings);

    // The frames of a stimulus and of its sweep, before it is made.
    static std::int64_t sweepFramesFor(const SweepSettings& settings);
    static std::int64_t framesFor(const SweepSettings& settings);

    const SweepSettings& settings() const { return m_settings; }
    int sampleRate() const { return m_settings.sampleRate; }
    double startFrequency() const { return m_f1; }
    double endFrequency() const { return m_f2; }
    // L of the formula, in seconds: harmonic n arrives L ln n before the response.
    double sweepRate() const { return m_rate; }
    // The peak of the sweep, full scale 1.0.
    double amplitude() const { return m_amplitude; }

    std::int64_t leadInFrames() const { return m_leadIn; }
    std::int64_t sweepFrames() const { return static_cast<std::int64_t>(m_sweep.size()); }
    std::int64_t tailFrames() const { return m_tail; }
    std::int64_t totalFrames() const { return m_leadIn + sweepFrames() + m_tail; }

    // The sweep alone, exactly as it is played (rounded to the output's steps), full scale 1.0.
    const std::vector<double>& sweep() const { return m_sweep; }
    // The whole stimulus as the output plays it: mono PCM of the settings' encoding.
    std::vector<std::uint8_t> pcm() const;

    // Where the reported band lies for this sweep: from 20 Hz (or an octave above the sweep's
    // start) to 20 kHz (or 0.45 Fs).
    double lowestReported() const;
    double highestReported() const;

private:
    SweepSettings m_settings;
    double m_f1 = 0, m_f2 = 0, m_rate = 0, m_amplitude = 0;
    std::int64_t m_leadIn = 0, m_tail = 0;
    std::vector<double> m_sweep;
};

} // namespace tovin
