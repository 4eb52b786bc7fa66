#pragma once

#include "Noise.h"
#include "PcmFormat.h"
#include "SignalOptions.h"

#include <cstdint>

namespace tovin {

// EngineState: the one process-wide set of values every sample is computed from.
// Field types are part of the sound: stores round to double/float exactly here.
struct EngineState {
    std::int32_t Fs = 0;
    double Phase = 0.0;
    double PhaseInc = 0.0;
    float SweepFactor = 1.0f;
    float SweepAddend = 0.0f;
    float StartRatio = 0.0f;
    float FinalRatio = 0.0f;
    std::int32_t SampleCount = 0;
    std::int32_t ToneSamples = 0;
    std::int32_t PulsesPerSec = 0;
    float DutyFraction = 0.0f;
    float AmpFactor = 1.0f;
    bool PositiveOffsetOn = false;
    std::int32_t CurrentSample = 0;
    // Only the clean-signal fill reads and writes this.
    SignalShaping shaping = {};
    // The noises' generator and filters: a voice's own, started afresh with each tone.
    NoiseState noise = {};
    // Noise samples limited to full scale since the voice was made (never reset).
    std::int64_t limitedSamples = 0;
    // The dither's noise, where the format is dithered; each tone starts it again from the seed.
    DitherNoise dither = {};
};

// A tone begins (switched on, or the next line of a gapless run): it counts and turns from zero, the
// clean fill starts afresh, knowing that the output plays its first `wholeBuffers` whole, and the
// noise starts from `seed`.
inline void beginTone(EngineState& s, std::int32_t wholeBuffers, const NoiseSeed& seed = {}) {
    s.SampleCount = 0;
    s.Phase = 0.0;
    s.shaping = SignalShaping{};
    s.shaping.firstRound = wholeBuffers;
    s.noise.restart(seed);
    s.dither.reset();
}

} // namespace tovin
