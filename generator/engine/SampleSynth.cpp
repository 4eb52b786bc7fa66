#include "SampleSynth.h"

#include "EngineMath.h"

#include <cmath>
#include <limits>

namespace tovin {

using namespace enginemath;

namespace {

// The pulse gate: open while the position in the current pulse period lies within the duty share.
// A pulse rate faster than Fs would give a period of 0 samples; the period is then one sample
// (with the sign of the rate), so such rates sound continuously instead of dividing by zero.
// The remainder is taken in 64 bits: no overflow for any count and period.
bool pulseGateOpen(const EngineState& s) {
    std::int64_t period = static_cast<std::int64_t>(s.Fs) / s.PulsesPerSec;
    if (period == 0)
        period = s.PulsesPerSec > 0 ? 1 : -1;
    const std::int64_t r = static_cast<std::int64_t>(s.SampleCount) % period;
    return static_cast<long double>(period) * s.DutyFraction > static_cast<long double>(r);
}

std::int32_t waveValue(const EngineState& s, std::int32_t waveFormIndex) {
    const long double amplitude = 32767.0L * static_cast<long double>(s.AmpFactor);
    switch (waveFormIndex) {
    case 0:
        return roundToInt32(std::sin(static_cast<long double>(s.Phase)) * amplitude);
    case 1: {
        const double sine = toDouble(std::sin(static_cast<long double>(s.Phase)));
        return roundToInt32(sign(sine) * amplitude);
    }
    case 2:
        return roundToInt32(static_cast<long double>(triangle(toSingle(s.Phase))) * amplitude);
    default:
        return 0;
    }
}

// Counts one slot. Never overflows: a looping tone that never restarts its period (ToneSamples <= 0)
// counts on from 0 so its pulse pattern goes on; an ended tone stays ended.
void countSample(EngineState& s, bool loop) {
    if (s.SampleCount == std::numeric_limits<std::int32_t>::max())
        s.SampleCount = loop ? 0 : s.SampleCount;
    else
        ++s.SampleCount;
}

} // namespace

int sign(double x) {
    return x < 0.0 ? -1 : 1;
}

float triangle(float x) {
    const float s = toSingle(std::sin(static_cast<long double>(x)));
    if (std::fabs(s) == 1.0f)
        return s;
    const long double ls = s;
    return toSingle(2.0L / kPi * std::atan(ls / std::sqrt(1.0L - ls * ls)));
}

std::int32_t nextsample(EngineState& state, bool sweepPage, std::int32_t waveFormIndex) {
    EngineState& s = state;
    s.Phase = toDouble(static_cast<long double>(s.Phase) + s.PhaseInc);
    if (sweepPage)
        s.PhaseInc = toDouble(static_cast<long double>(s.PhaseInc) * s.SweepFactor + s.SweepAddend);
    if (s.Phase > kTwoPi)
        s.Phase = toDouble(s.Phase - kTwoPi);

    std::int32_t value = 0;
    if (s.PulsesPerSec == 0 || pulseGateOpen(s))
        value = waveValue(s, waveFormIndex);

    if (s.PositiveOffsetOn)
        value = value / 2 + 16384;
    return value;
}

bool AudioOut1FillBuffer(EngineState& state, const ToneFields& live, int bitsPerSample, std::uint8_t* buffer,
                         int& size) {
    EngineState& s = state;
    const bool wide = bitsPerSample == 16;
    const int width = wide ? 2 : 1;
    int pos = 0;
    for (; pos + width <= size; pos += width) {
        const bool loop = live.isChecked(ToneCheck::chkLoop);
        bool compute = s.SampleCount < s.ToneSamples || loop;
        // At 8 bits a closed gate holds the last value and stops phase and sweep.
        if (compute && !wide && s.PulsesPerSec != 0)
            compute = pulseGateOpen(s);
        if (compute)
            s.CurrentSample = nextsample(s, live.activePage() == TonePage::Sweep, live.waveFormIndex());

        if (wide) {
            const auto bits = static_cast<std::uint16_t>(s.CurrentSample);
            buffer[pos] = static_cast<std::uint8_t>(bits & 0xFF);
            buffer[pos + 1] = static_cast<std::uint8_t>(bits >> 8);
        } else {
            buffer[pos] = static_cast<std::uint8_t>(s.CurrentSample / 256 + 128);
        }

        countSample(s, loop);
        // A looping period restarts once the count reaches the period, also when the period was
        // shortened below the count already reached: the sweep never runs past its final frequency.
        if (loop && s.ToneSamples > 0 && s.SampleCount >= s.ToneSamples) {
            s.SampleCount = 0;
            s.PhaseInc = toDouble(static_cast<long double>(s.StartRatio) * kTwoPi);
        }
    }
    // A size that is not a whole number of samples leaves no stale bytes behind.
    for (; pos < size; ++pos)
        buffer[pos] = wide ? 0 : 128;
    return !(s.SampleCount >= s.ToneSamples && !live.isChecked(ToneCheck::chkLoop));
}

} // namespace tovin
