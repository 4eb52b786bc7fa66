/*
 * Turns a tone's running state into sample values, one at a time or a buffer at a time. The buffer
 * path reads the live fields into one snapshot, runs the slots block by block to move the state
 * on, then takes each slot's value from its phase or from the noise drawn for the block.
 */
#include "SampleSynth.h"

#include "EngineMath.h"
#include "SampleSteps.h"
#include "SlotLoop.h"

#include <cmath>

namespace tovin {

using namespace enginemath;
using namespace samplesteps;

// The phase moves first, so a tone's first value lies one increment past its starting phase. It
// moves through closed pulse gaps too, while SampleCount, which the gate reads, is left for the
// caller to step.
std::int32_t nextsample(EngineState& state, bool sweepPage, std::int32_t waveFormIndex) {
    EngineState& s = state;
    advancePhase(s, sweepPage);
    std::int32_t value = 0;
    // The zero test must come first, as the gate divides by PulsesPerSec. At Fs 44100, 10 pulses
    // and a duty of 0.5 the period is 4410, open for remainders 0 to 2204.
    if (s.PulsesPerSec == 0 || pulseGateOpen(s)) {
        const WaveFormInfo* wave = waveFormWithNumber(waveFormIndex);
        if (wave && wave->noiseBlock) {
            // A noise's next value, as a block of one slot.
            slotloop::SlotBlock b;
            b.kind[0] = slotloop::Shaped;
            b.phase[0] = s.Phase;
            slotloop::NoiseValues noise;
            noise.draw(s, *wave, b, 1);
            value = noise.value(s, 0, static_cast<double>(amplitudeOf(s)), 32767);
        } else {
            value = waveValue(s.Phase, amplitudeOf(s), waveFormIndex);
        }
    }
    // Silence is lifted too: with the offset on, 0 becomes 16384 and 32767 becomes 16383 + 16384 =
    // 32767.
    return withOffset(s.PositiveOffsetOn, value);
}

LiveInputs readLiveInputs(const ToneFields& fields, SampleEncoding encoding) {
    LiveInputs live;
    live.waveFormIndex = fields.waveFormIndex();
    live.loop = fields.isChecked(ToneCheck::chkLoop);
    live.sweepPage = fields.activePage() == TonePage::Sweep;
    live.encoding = encoding;
    live.signal = fields.signalOptions();
    return live;
}

bool fillBufferReference(EngineState& state, const LiveInputs& live, std::uint8_t* buffer, int& size) {
    using namespace slotloop;
    const PcmFormat pcm = live.format();
    const SlotRules rules{live.loop, live.sweepPage, pcm.holdsInPulseGaps(), false};
    const ExactAdvance advance{live.sweepPage};
    const WaveFormInfo* wave = waveFormWithNumber(live.waveFormIndex);
    const long double amplitude = amplitudeOf(state, pcm.engineScale());
    SlotBlock b;
    if (wave && wave->noiseBlock) {
        NoiseValues noise;
        const double amplitudeD = static_cast<double>(amplitude); // exact
        const int written = fillSlots(
            state, pcm, b, buffer, size,
            [&](int n) {
                // The slots run before the draw, which works from the kinds and phases in the
                // block.
                runSlots(state, rules, b, n, true, advance, noteNothing);
                noise.draw(state, *wave, b, n);
                return n;
            },
            [&](int i) { return noise.value(state, i, amplitudeD, pcm.engineScale()); });
        return finishFill(state, live.loop, pcm, buffer, size, written, false);
    }
    const int written = fillSlots(
        state, pcm, b, buffer, size,
        [&](int n) {
            runSlots(state, rules, b, n, true, advance, noteNothing);
            return n;
        },
        [&](int i) { return wave ? wave->plainValue(b.phase[i], amplitude) : 0; });
    return finishFill(state, live.loop, pcm, buffer, size, written, false);
}

bool AudioOut1FillBuffer(EngineState& state, const ToneFields& live, SampleEncoding encoding,
                         std::uint8_t* buffer, int& size) {
    return fillBuffer(state, readLiveInputs(live, encoding), buffer, size);
}

} // namespace tovin
