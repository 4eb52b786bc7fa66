#include "FastWave.h"
#include "SampleSteps.h"
#include "SampleSynth.h"

#include <algorithm>

namespace tovin {

using namespace enginemath;
using namespace samplesteps;

namespace {

constexpr int kBlockSlots = 256;

enum SlotKind : std::uint8_t { Hold, Silent, Shaped };

// One block of slots between the passes. Lives on the stack: nothing is allocated.
struct Block {
    double phase[kBlockSlots];
    double value[kBlockSlots];
    double sure[kBlockSlots];
    std::uint8_t kind[kBlockSlots];
};

} // namespace

// Three passes over each block. The first runs the recurrences (phase, sweep, pulse gate, count,
// period restart) slot by slot, exactly as the straightforward fill does, and notes each slot's
// phase. The second computes the wave shape of every noted phase in double precision. The third
// takes each value, or computes the straightforward one where the second could not decide it, and
// writes the slots. The bytes and the state come out the same as from fillBufferReference.
bool fillBuffer(EngineState& state, const LiveInputs& live, std::uint8_t* buffer, int& size) {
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

    Block b;
    for (int first = 0; first < slots; first += kBlockSlots) {
        const int n = std::min(kBlockSlots, slots - first);
        // The recurrences run on a local copy, which the compiler keeps in registers: the phase
        // then makes one trip through memory per sample (its rounding to double), not three.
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

        if (wave == 0)
            fastwave::sineBlock(b.phase, n, amplitudeD, b.value, b.sure);
        else if (wave == 1)
            fastwave::squareBlock(b.phase, n, plus, minus, b.value, b.sure);
        else
            fastwave::triangleBlock(b.phase, n, amplitudeD, b.value, b.sure);

        std::uint8_t* out = buffer + static_cast<std::ptrdiff_t>(first) * width;
        for (int i = 0; i < n; ++i) {
            if (b.kind[i] != Hold) {
                std::int32_t value = 0;
                if (b.kind[i] == Shaped)
                    value = b.sure[i] != 0.0 ? static_cast<std::int32_t>(b.value[i])
                                             : waveValue(b.phase[i], amplitude, wave);
                s.CurrentSample = withOffset(s, value);
            }
            writeSlot(out + i * width, wide, s.CurrentSample);
        }
    }
    // A size that is not a whole number of samples leaves no stale bytes behind.
    for (int pos = slots * width; pos < size; ++pos)
        buffer[pos] = wide ? 0 : 128;
    return !(s.SampleCount >= s.ToneSamples && !live.loop);
}

} // namespace tovin
