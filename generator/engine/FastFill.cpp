#include "CleanFill.h"
#include "FastWave.h"
#include "SampleSteps.h"
#include "SampleSynth.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tovin {

using namespace enginemath;
using namespace samplesteps;

namespace {

constexpr int kBlockSlots = 256;

enum SlotKind : std::uint8_t { Hold, Silent, Shaped };

// One block of slots between the passes. Lives on the stack: nothing is allocated.
struct Block {
    // Each phase step's inputs and outputs, as the double-precision prediction has them.
    double stepPhase[kBlockSlots];
    double stepInc[kBlockSlots];
    double nextPhase[kBlockSlots];
    double nextInc[kBlockSlots];
    double phase[kBlockSlots];
    double value[kBlockSlots];
    double sure[kBlockSlots];
    std::uint8_t kind[kBlockSlots];
};

// The recurrences slot by slot, in extended precision, exactly as the straightforward fill runs
// them; notes each slot's kind and phase.
void recurExactly(EngineState& s, const LiveInputs& live, bool wide, Block& b, int n) {
    // A local copy, which the compiler keeps in registers.
    EngineState r = s;
    for (int i = 0; i < n; ++i) {
        bool compute = r.SampleCount < r.ToneSamples || live.loop;
        // At 8 bits a closed gate holds the last value and stops phase and sweep.
        if (compute && !wide && r.PulsesPerSec != 0)
            compute = pulseGateOpen(r);
        if (compute) {
            advancePhase(r, live.sweepPage);
            const bool open = r.PulsesPerSec == 0 || pulseGateOpen(r);
            b.kind[i] = open ? Shaped : Silent;
            b.phase[i] = open ? r.Phase : 0.0;
        } else {
            b.kind[i] = Hold;
            b.phase[i] = 0.0;
        }
        countSlot(r, live.loop);
    }
    s = r;
}

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The same result as recurExactly, faster. In extended precision each phase step must round its
// sum through memory to a double before the next step can start, a long chain. Here the chain runs
// in double precision, which almost always rounds the same, and each step is then checked on its
// own in extended precision, from the step's inputs: no check waits for another. When every step
// checks out, each value is the extended one by induction from the state the block started with.
// Returns false, leaving the state as it was, when a step differs; the caller then runs
// recurExactly.
bool recurPredicted(EngineState& s, const LiveInputs& live, bool wide, Block& b, int n) {
    // Round(2 pi) to double and what it misses; the smallest double above the extended 2 pi.
    static const double twoPiHi = static_cast<double>(kTwoPi);
    static const double twoPiLo = static_cast<double>(kTwoPi - twoPiHi);
    static const double wrapFrom =
        static_cast<long double>(twoPiHi) > kTwoPi ? twoPiHi : std::nextafter(twoPiHi, 10.0);
    const double factor = s.SweepFactor;
    const double addend = s.SweepAddend;
    const double restartInc = toDouble(static_cast<long double>(s.StartRatio) * kTwoPi);
    EngineState r = s;
    const bool loop = live.loop;
    const bool sweep = live.sweepPage;
    double phase = s.Phase;
    double inc = s.PhaseInc;
    int steps = 0;
    auto step = [&] {
        b.stepPhase[steps] = phase;
        b.stepInc[steps] = inc;
        phase = phase + inc;
        if (sweep)
            inc = inc * factor + addend;
        if (phase >= wrapFrom)
            phase = (phase - twoPiHi) - twoPiLo;
        b.nextPhase[steps] = phase;
        b.nextInc[steps] = inc;
        ++steps;
    };
    // Most blocks compute every slot, without pulses, a period restart or the end of the tone.
    const std::int64_t countAfter = static_cast<std::int64_t>(r.SampleCount) + n;
    const bool plain =
        r.PulsesPerSec == 0 && countAfter <= std::numeric_limits<std::int32_t>::max() &&
        (loop ? r.ToneSamples <= 0 || countAfter < r.ToneSamples : countAfter <= r.ToneSamples);
    if (plain) {
        for (int i = 0; i < n; ++i) {
            step();
            b.kind[i] = Shaped;
            b.phase[i] = phase;
        }
        r.SampleCount = static_cast<std::int32_t>(countAfter);
    } else {
        for (int i = 0; i < n; ++i) {
            bool compute = r.SampleCount < r.ToneSamples || loop;
            if (compute && !wide && r.PulsesPerSec != 0)
                compute = pulseGateOpen(r);
            if (compute) {
                step();
                const bool open = r.PulsesPerSec == 0 || pulseGateOpen(r);
                b.kind[i] = open ? Shaped : Silent;
                b.phase[i] = open ? phase : 0.0;
            } else {
                b.kind[i] = Hold;
                b.phase[i] = 0.0;
            }
            if (countSlot(r, loop))
                inc = restartInc;
        }
    }
    bool same = true;
    for (int j = 0; j < steps; ++j) {
        EngineState t;
        t.Phase = b.stepPhase[j];
        t.PhaseInc = b.stepInc[j];
        t.SweepFactor = s.SweepFactor;
        t.SweepAddend = s.SweepAddend;
        advancePhase(t, sweep);
        same &= sameBits(t.Phase, b.nextPhase[j]) & sameBits(t.PhaseInc, b.nextInc[j]);
    }
    if (!same)
        return false;
    r.Phase = phase;
    r.PhaseInc = inc;
    s = r;
    return true;
}

} // namespace

// Three passes over each block. The first runs the recurrences (phase, sweep, pulse gate, count,
// period restart) slot by slot, with the results of the straightforward fill, and notes each slot's
// phase. The second computes the wave shape of every noted phase in double precision. The third
// takes each value, or computes the straightforward one where the second could not decide it, and
// writes the slots. The bytes and the state come out the same as from fillBufferReference.
bool fillBuffer(EngineState& state, const LiveInputs& live, std::uint8_t* buffer, int& size) {
    if (live.signal.any())
        return fillBufferClean(state, live, buffer, size);
    EngineState& s = state;
    const long double amplitude = amplitudeOf(s);
    const std::int32_t wave = live.waveFormIndex;
    // Silence needs no sine; an amplitude outside full scale is outside what the bounds cover.
    if (wave < 0 || wave > 2 || !(amplitude >= 0.0L && amplitude <= 65536.0L))
        return fillBufferReference(state, live, buffer, size);

    const bool wide = live.bitsPerSample == 16;
    const int width = wide ? 2 : 1;
    const int slots = size > 0 ? size / width : 0;
    const double amplitudeD = static_cast<double>(amplitude); // exact
    const double plus = roundToInt32(1.0L * amplitude);
    const double minus = roundToInt32(-1.0L * amplitude);
    const bool offset = s.PositiveOffsetOn;

    Block b;
    for (int first = 0; first < slots; first += kBlockSlots) {
        const int n = std::min(kBlockSlots, slots - first);
        if (!recurPredicted(s, live, wide, b, n))
            recurExactly(s, live, wide, b, n);

        if (wave == 0)
            fastwave::sineBlock(b.phase, n, amplitudeD, b.value, b.sure);
        else if (wave == 1)
            fastwave::squareBlock(b.phase, n, plus, minus, b.value, b.sure);
        else
            fastwave::triangleBlock(b.phase, n, amplitudeD, b.value, b.sure);

        // The bytes written may alias anything: the running values stay in locals.
        std::uint8_t* out = buffer + static_cast<std::ptrdiff_t>(first) * width;
        std::int32_t current = s.CurrentSample;
        for (int i = 0; i < n; ++i) {
            if (b.kind[i] != Hold) {
                std::int32_t value = 0;
                if (b.kind[i] == Shaped)
                    value = b.sure[i] != 0.0 ? static_cast<std::int32_t>(b.value[i])
                                             : waveValue(b.phase[i], amplitude, wave);
                current = withOffset(offset, value);
            }
            writeSlot(out + i * width, wide, current);
        }
        s.CurrentSample = current;
    }
    // A size that is not a whole number of samples leaves no stale bytes behind.
    for (int pos = slots * width; pos < size; ++pos)
        buffer[pos] = wide ? 0 : 128;
    return !(s.SampleCount >= s.ToneSamples && !live.loop);
}

} // namespace tovin
