#pragma once

// The steps of the sample path that the straightforward and the fast fill share, so both advance
// the phase, the sweep, the pulse gate and the period count in exactly the same way.

#include "EngineMath.h"
#include "EngineState.h"
#include "SampleSynth.h"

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

// 32767 x AmpFactor: exact in extended precision (15 + 24 bits).
inline long double amplitudeOf(const EngineState& s) {
    return 32767.0L * static_cast<long double>(s.AmpFactor);
}

// The wave shape at one phase, straightforward: one extended sine (and arctangent) per sample.
inline std::int32_t waveValue(double phase, long double amplitude, std::int32_t waveFormIndex) {
    switch (waveFormIndex) {
    case 0:
        return enginemath::roundToInt32(std::sin(static_cast<long double>(phase)) * amplitude);
    case 1: {
        const double sine = enginemath::toDouble(std::sin(static_cast<long double>(phase)));
        return enginemath::roundToInt32(sign(sine) * amplitude);
    }
    case 2:
        return enginemath::roundToInt32(static_cast<long double>(triangle(enginemath::toSingle(phase))) *
                                        amplitude);
    default:
        return 0;
    }
}

inline std::int32_t withOffset(bool positiveOffsetOn, std::int32_t value) {
    return positiveOffsetOn ? value / 2 + 16384 : value;
}

inline void writeSlot(std::uint8_t* slot, bool wide, std::int32_t value) {
    if (wide) {
        const auto bits = static_cast<std::uint16_t>(value);
        slot[0] = static_cast<std::uint8_t>(bits & 0xFF);
        slot[1] = static_cast<std::uint8_t>(bits >> 8);
    } else {
        slot[0] = static_cast<std::uint8_t>(value / 256 + 128);
    }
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
