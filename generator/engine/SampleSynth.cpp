/*
 * Turns the tone state into sample bytes, one slot at a time: advance the phase, test the pulse
 * gate, shape the wave, write, count. Phase, count and last sample live in EngineState, so a tone
 * runs on seamlessly from buffer to buffer. The output handler takes the live inputs once and
 * hands them to fillBuffer.
 */
#include "SampleSynth.h"

#include "EngineMath.h"
#include "SampleSteps.h"

#include <cmath>

namespace tovin {

using namespace enginemath;
using namespace samplesteps;

// Zero counts as positive, so a square wave never yields 0 while its gate is open.
int sign(double x) {
    return x < 0.0 ? -1 : 1;
}

float triangle(float x) {
    const float s = toSingle(std::sin(static_cast<long double>(x)));
    // At a peak the root below would be 0; returning s avoids the division and gives exactly 1 or
    // -1.
    if (std::fabs(s) == 1.0f)
        return s;
    const long double ls = s;
    // For s = 0.5: 0.5 / sqrt(0.75) = 0.577, its arctangent is pi / 6, and the result is 1/3.
    return toSingle(2.0L / kPi * std::atan(ls / std::sqrt(1.0L - ls * ls)));
}

std::int32_t nextsample(EngineState& state, bool sweepPage, std::int32_t waveFormIndex) {
    EngineState& s = state;
    advancePhase(s, sweepPage);
    std::int32_t value = 0;
    if (s.PulsesPerSec == 0 || pulseGateOpen(s))
        value = waveValue(s.Phase, amplitudeOf(s), waveFormIndex);
    // A closed gate leaves value at 0, which the positive offset turns into 16384.
    return withOffset(s.PositiveOffsetOn, value);
}

LiveInputs readLiveInputs(const ToneFields& fields, int bitsPerSample) {
    LiveInputs live;
    live.waveFormIndex = fields.waveFormIndex();
    live.loop = fields.isChecked(ToneCheck::chkLoop);
    live.sweepPage = fields.activePage() == TonePage::Sweep;
    live.bitsPerSample = bitsPerSample;
    live.signal = fields.signalOptions();
    return live;
}

bool fillBufferReference(EngineState& state, const LiveInputs& live, std::uint8_t* buffer, int& size) {
    EngineState& s = state;
    const bool wide = live.bitsPerSample == 16;
    const int width = wide ? 2 : 1;
    int pos = 0;
    for (; pos + width <= size; pos += width) {
        bool compute = s.SampleCount < s.ToneSamples || live.loop;
        // At 8 bits a closed gate holds the last value and stops phase and sweep.
        if (compute && !wide && s.PulsesPerSec != 0)
            compute = pulseGateOpen(s);
        if (compute)
            s.CurrentSample = nextsample(s, live.sweepPage, live.waveFormIndex);
        writeSlot(buffer + pos, wide, s.CurrentSample);
        // Closed-gate slots count too: the gate position comes from SampleCount, so at 8 bits a
        // closed gate could otherwise never reopen.
        countSlot(s, live.loop);
    }
    // A size that is not a whole number of samples leaves no stale bytes behind.
    for (; pos < size; ++pos)
        buffer[pos] = wide ? 0 : 128;
    // Already false for the buffer in which the tone ends: with 100 tone samples and 120 slots
    // from count 0, the last 20 slots repeat CurrentSample.
    return !(s.SampleCount >= s.ToneSamples && !live.loop);
}

bool AudioOut1FillBuffer(EngineState& state, const ToneFields& live, int bitsPerSample, std::uint8_t* buffer,
                         int& size) {
    return fillBuffer(state, readLiveInputs(live, bitsPerSample), buffer, size);
}

} // namespace tovin
