#include "CleanFill.h"
#include "FastWave.h"
#include "SampleSteps.h"
#include "SampleSynth.h"
#include "SlotLoop.h"
#include "WaveForms.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tovin {

using namespace enginemath;
using namespace samplesteps;

namespace {

using slotloop::kBlockSlots;
using slotloop::Shaped;

// One block of slots between the passes, with each phase step's inputs and outputs as the
// double-precision prediction has them. Lives on the stack: nothing is allocated.
struct Block : slotloop::SlotBlock {
    double stepPhase[kBlockSlots];
    double stepInc[kBlockSlots];
    double nextPhase[kBlockSlots];
    double nextInc[kBlockSlots];
    double shaped[kBlockSlots]; // the double-precision values, whole numbers
    double sure[kBlockSlots];
};

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The phase steps in double precision, each noted with its inputs and outputs. In extended
// precision each step must round its sum through memory to a double before the next step can
// start, a long chain; in double precision it almost always rounds the same, and each step is
// checked afterwards on its own (checked()).
struct PredictedAdvance {
    Block& b;
    bool sweep;
    double factor;
    double addend;
    int steps = 0;

    void general(EngineState& r) {
        // Round(2 pi) to double and what it misses; the smallest double above the extended 2 pi.
        static const double twoPiHi = static_cast<double>(kTwoPi);
        static const double twoPiLo = static_cast<double>(kTwoPi - twoPiHi);
        static const double wrapFrom =
            static_cast<long double>(twoPiHi) > kTwoPi ? twoPiHi : std::nextafter(twoPiHi, 10.0);
        b.stepPhase[steps] = r.Phase;
        b.stepInc[steps] = r.PhaseInc;
        r.Phase = r.Phase + r.PhaseInc;
        if (sweep)
            r.PhaseInc = r.PhaseInc * factor + addend;
        if (r.Phase >= wrapFrom)
            r.Phase = (r.Phase - twoPiHi) - twoPiLo;
        b.nextPhase[steps] = r.Phase;
        b.nextInc[steps] = r.PhaseInc;
        ++steps;
    }
    void plain(EngineState& r) { general(r); }

    // Each step once more in extended precision, from the step's inputs: no check waits for another.
    // When every step checks out, each value is the extended one by induction from the state the
    // block started with.
    bool checked(const EngineState& s) const {
        bool same = true;
        for (int j = 0; j < steps; ++j) {
            EngineState t;
            t.Phase = b.stepPhase[j];
            t.PhaseInc = b.stepInc[j];
            t.SweepFactor = s.SweepFactor;
            t.SweepAddend = s.SweepAddend;
            advancePhase(t, sweep);
            // Both compared every step, without a branch.
            same &= sameBits(t.Phase, b.nextPhase[j]);
            same &= sameBits(t.PhaseInc, b.nextInc[j]);
        }
        return same;
    }
};

// The recurrences of one block, with the results of the straightforward fill: predicted and
// checked, or, when a step differs, run again exactly from the state the block started with.
void recur(EngineState& s, const slotloop::SlotRules& rules, Block& b, int n) {
    // A local copy, which the compiler keeps in registers.
    EngineState r = s;
    PredictedAdvance predicted{b, rules.sweepPage, s.SweepFactor, s.SweepAddend};
    slotloop::runSlots(r, rules, b, n, true, predicted, slotloop::noteNothing);
    if (!predicted.checked(s)) {
        r = s;
        const slotloop::ExactAdvance exact{rules.sweepPage};
        slotloop::runSlots(r, rules, b, n, true, exact, slotloop::noteNothing);
    }
    s = r;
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
    const PcmFormat pcm = live.format();
    const WaveFormInfo* wave = waveFormWithNumber(live.waveFormIndex);
    const long double amplitude = amplitudeOf(s, pcm.engineScale());
    // Silence needs no sine; an amplitude beyond the widest scale is outside what the bounds cover.
    if (!wave || !(amplitude >= 0.0L && amplitude <= fastwave::kMaxAmplitude))
        return fillBufferReference(state, live, buffer, size);

    const slotloop::SlotRules rules{live.loop, live.sweepPage, pcm.holdsInPulseGaps(), false};
    // Exact for every scale but 2^31 - 1 (55 bits), where it is within 2^-53 of the amplitude.
    const double amplitudeD = static_cast<double>(amplitude);
    Block b;
    if (wave->noiseBlock) {
        slotloop::NoiseValues noise;
        const int written = slotloop::fillSlots(
            s, pcm, b, buffer, size,
            [&](int n) {
                recur(s, rules, b, n);
                noise.draw(s, *wave, b, n);
                return n;
            },
            [&](int i) { return noise.value(s, i, amplitudeD, pcm.engineScale()); });
        return slotloop::finishFill(s, live.loop, pcm, buffer, size, written, false);
    }
    const int written = slotloop::fillSlots(
        s, pcm, b, buffer, size,
        [&](int n) {
            recur(s, rules, b, n);
            wave->fastBlock(b.phase, n, amplitudeD, b.shaped, b.sure);
            return n;
        },
        [&](int i) {
            return b.sure[i] != 0.0 ? static_cast<std::int32_t>(b.shaped[i])
                                    : wave->plainValue(b.phase[i], amplitude);
        });
    return slotloop::finishFill(s, live.loop, pcm, buffer, size, written, false);
}

} // namespace tovin
