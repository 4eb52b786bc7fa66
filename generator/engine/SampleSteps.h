#pragma once

// The steps of the sample path that every fill shares, so all of them advance the phase, the sweep,
// the pulse gate and the period count in exactly the same way.

#include "EngineMath.h"
#include "EngineState.h"
#include "WaveForms.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tovin::samplesteps {

using enginemath::kPi;
using enginemath::kTwoPi;

// Advances the phase by one sample, steps a sweep while its page is shown and keeps the phase
// within one turn. Extended precision, rounded where the fields store.
inline void advancePhase(EngineState& s, bool sweepPage) {
    s.Phase = enginemath::toDouble(static_cast<long double>(s.Phase) + s.PhaseInc);
    if (sweepPage)
        s.PhaseInc =
            enginemath::toDouble(static_cast<long double>(s.PhaseInc) * s.SweepFactor + s.SweepAddend);
    if (s.Phase > kTwoPi)
        s.Phase = enginemath::toDouble(s.Phase - kTwoPi);
}

// The pulse gate: open while the position in the current pulse period lies within the duty share.
// A pulse rate faster than Fs would give a period of 0 samples; the period is then one sample
// (with the sign of the rate), so such rates sound continuously instead of dividing by zero.
// The remainder is taken in 64 bits: no overflow for any count and period.
inline bool pulseGateOpen(const EngineState& s) {
    std::int64_t period = static_cast<std::int64_t>(s.Fs) / s.PulsesPerSec;
    if (period == 0)
        period = s.PulsesPerSec > 0 ? 1 : -1;
    const std::int64_t r = static_cast<std::int64_t>(s.SampleCount) % period;
    return static_cast<long double>(period) * s.DutyFraction > static_cast<long double>(r);
}

// The engine's full scale times AmpFactor: exact in extended precision (31 + 24 bits at most).
inline long double amplitudeOf(const EngineState& s, std::int32_t fullScale = 32767) {
    return static_cast<long double>(fullScale) * static_cast<long double>(s.AmpFactor);
}

// The wave shape at one phase, straightforward: one extended sine (and arctangent) per sample. A
// number that names no wave form (no item chosen) is silence.
inline std::int32_t waveValue(double phase, long double amplitude, std::int32_t waveFormNumber) {
    const WaveFormInfo* wave = waveFormWithNumber(waveFormNumber);
    return wave ? wave->plainValue(phase, amplitude) : 0;
}

// The positive offset halves the value and lifts it to the resting level, half the full scale
// (16384 on the scale of 32767; PcmFormat::restingLevel on the others).
inline std::int32_t withOffset(bool positiveOffsetOn, std::int32_t value, std::int32_t restingLevel = 16384) {
    return positiveOffsetOn ? value / 2 + restingLevel : value;
}

// Counts one slot and restarts a looping period. The count never overflows: a looping tone that
// never restarts its period (ToneSamples <= 0) counts on from 0 so its pulse pattern goes on; an
// ended tone stays ended. A looping period restarts once the count reaches the period, also when the
// period was shortened below the count already reached: the sweep never runs past its final
// frequency. Returns whether the period restarted.
inline bool countSlot(EngineState& s, bool loop) {
    if (s.SampleCount == std::numeric_limits<std::int32_t>::max())
        s.SampleCount = loop ? 0 : s.SampleCount;
    else
        ++s.SampleCount;
    if (loop && s.ToneSamples > 0 && s.SampleCount >= s.ToneSamples) {
        s.SampleCount = 0;
        s.PhaseInc = enginemath::toDouble(static_cast<long double>(s.StartRatio) * kTwoPi);
        return true;
    }
    return false;
}

} // namespace tovin::samplesteps
