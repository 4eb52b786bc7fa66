#pragma once

// The slot loop every fill runs. For each sample slot of a buffer it decides whether a new value is
// computed, advances phase and sweep, evaluates the pulse gate, counts the slot and restarts a
// looping period; a block of slots is then written through the PCM format. The straightforward, the
// fast and the clean fill differ only in how they advance the phase and compute a block's values.

#include "EngineState.h"
#include "PcmFormat.h"
#include "SampleSteps.h"
#include "SlotKind.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tovin::slotloop {

inline constexpr int kBlockSlots = 256;

// One block of slots. Lives on the stack: nothing is allocated.
struct SlotBlock {
    std::uint8_t kind[kBlockSlots];
    double phase[kBlockSlots];         // the phase of each Shaped slot
    std::int32_t playing[kBlockSlots]; // what each slot plays, on the engine's scale
};

struct SlotRules {
    bool loop = false;
    bool sweepPage = false;
    bool holdInGaps = false; // the format holds the last value in a closed pulse gate (8 bits)
    bool stopAtEnd = false;  // an exact length: the slots end with the period of a tone that ends
};

struct SlotRun {
    int slots = 0;      // slots run: fewer than asked when an exact length ended the tone
    bool plain = false; // every slot computed, without a gate, a period restart or an end
};

// Runs `n` slots from state `r`. `advance.plain(r)` and `advance.general(r)` step phase and sweep by
// one sample, in a plain block (taken when `plainAllowed` and nothing but the wave happens in it)
// and in any other; both may be the same. `each(i, kind, plain, state)` is called for every slot
// after its phase and gate and before it is counted, with the state as it stands then, so a fill
// can note what it needs of the slot.
template <class Advance, class Each>
SlotRun runSlots(EngineState& r, const SlotRules& rules, SlotBlock& b, int n, bool plainAllowed,
                 Advance& advance, Each&& each) {
    // Locals: the bytes stored below may alias anything reached through a reference.
    const bool loop = rules.loop;
    const bool holdInGaps = rules.holdInGaps;
    const bool stopAtEnd = rules.stopAtEnd;
    const std::int64_t countAfter = static_cast<std::int64_t>(r.SampleCount) + n;
    const bool plain =
        plainAllowed && r.PulsesPerSec == 0 && countAfter <= std::numeric_limits<std::int32_t>::max() &&
        (loop ? r.ToneSamples <= 0 || countAfter < r.ToneSamples : countAfter <= r.ToneSamples);
    if (plain) {
        // A copy the compiler keeps in registers; only phase, step and count change here.
        EngineState t = r;
        for (int i = 0; i < n; ++i) {
            advance.plain(t);
            b.kind[i] = Shaped;
            b.phase[i] = t.Phase;
            each(i, Shaped, true, t);
        }
        r.Phase = t.Phase;
        r.PhaseInc = t.PhaseInc;
        r.SampleCount = static_cast<std::int32_t>(countAfter);
        return {n, true};
    }
    for (int i = 0; i < n; ++i) {
        if (stopAtEnd && r.SampleCount >= r.ToneSamples)
            return {i, false};
        bool compute = r.SampleCount < r.ToneSamples || loop;
        // Where the format holds in gaps, a closed gate holds the last value and stops phase and sweep.
        if (compute && holdInGaps && r.PulsesPerSec != 0)
            compute = samplesteps::pulseGateOpen(r);
        SlotKind kind = Hold;
        b.phase[i] = 0.0;
        if (compute) {
            advance.general(r);
            const bool open = r.PulsesPerSec == 0 || samplesteps::pulseGateOpen(r);
            kind = open ? Shaped : Silent;
            b.phase[i] = open ? r.Phase : 0.0;
        }
        b.kind[i] = kind;
        each(i, kind, false, r);
        samplesteps::countSlot(r, loop);
    }
    return {n, false};
}

// The phase steps exactly as the straightforward fill takes them, in extended precision.
struct ExactAdvance {
    bool sweepPage;
    void plain(EngineState& r) const { samplesteps::advancePhase(r, sweepPage); }
    void general(EngineState& r) const { samplesteps::advancePhase(r, sweepPage); }
};

inline void noteNothing(int, SlotKind, bool, const EngineState&) {}

// A noise's values for the shaped slots of a block: draw() takes the shape of each from the voice's
// noise state (which steps once per shaped slot), value() gives it on the scale `amplitude`, limited to
// +-`full` and counted when it is. The straightforward and the fast fill take the same ones.
struct NoiseValues {
    double shape[kBlockSlots];

    void draw(EngineState& s, const WaveFormInfo& wave, const SlotBlock& b, int n) {
        const NoiseBlockInput in{s.Fs, b.kind, b.phase, enginemath::toDouble(s.PhaseInc / enginemath::kTwoPi),
                                 n};
        wave.noiseBlock(s.noise, in, shape);
    }
    std::int32_t value(EngineState& s, int i, double amplitude, std::int32_t full) const {
        return noise::limitedValue(shape[i], amplitude, full, s.limitedSamples);
    }
};

// What the `n` slots of a block play: a held slot repeats the last value, a silent one is 0 and a
// shaped one the wave's value `valueOf(i)`, each with the positive offset; encoded into `out` by the
// format.
template <class ValueOf>
void writeBlock(EngineState& s, const PcmFormat& pcm, SlotBlock& b, int n, std::uint8_t* out,
                ValueOf&& valueOf) {
    const std::int32_t rest = pcm.restingLevel();
    const bool offset = s.PositiveOffsetOn;
    std::int32_t current = s.CurrentSample;
    for (int i = 0; i < n; ++i) {
        if (b.kind[i] != Hold)
            current = samplesteps::withOffset(offset, b.kind[i] == Shaped ? valueOf(i) : 0, rest);
        b.playing[i] = current;
    }
    s.CurrentSample = current;
    pcm.encodeEngine(b.playing, n, out, &s.dither);
}

// Fills the whole samples of `size` bytes block by block: `run(n)` runs the next `n` slots into `b`
// and prepares their values, returning the slots it ran; `valueOf(i)` is then the value of the
// block's shaped slot i. Returns the slots written.
template <class Run, class ValueOf>
int fillSlots(EngineState& s, const PcmFormat& pcm, SlotBlock& b, std::uint8_t* buffer, int size, Run&& run,
              ValueOf&& valueOf) {
    const int width = pcm.sampleBytes();
    const int slots = size > 0 ? size / width : 0;
    int written = 0;
    while (written < slots) {
        const int asked = std::min(kBlockSlots, slots - written);
        const int n = run(asked);
        writeBlock(s, pcm, b, n, buffer + static_cast<std::ptrdiff_t>(written) * width, valueOf);
        written += n;
        if (n < asked)
            break; // an exact length ended the tone
    }
    return written;
}

// The fill's result after `written` slots. With an exact end the buffer holds only what the tone
// has (`size` lowered) and a buffer with nothing left is not played; otherwise a size that is not a
// whole number of samples leaves no stale bytes behind, and the tone goes on unless its period is
// over without a loop.
inline bool finishFill(const EngineState& s, bool loop, const PcmFormat& pcm, std::uint8_t* buffer, int& size,
                       int written, bool exactEnd) {
    const int width = pcm.sampleBytes();
    if (exactEnd) {
        size = written * width;
        return written > 0;
    }
    if (size > written * width)
        pcm.fillSilence(buffer + static_cast<std::ptrdiff_t>(written) * width,
                        static_cast<std::size_t>(size - written * width));
    return !(s.SampleCount >= s.ToneSamples && !loop);
}

} // namespace tovin::slotloop
