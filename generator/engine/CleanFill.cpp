#include "CleanFill.h"

#include "BandLimit.h"
#include "FastWave.h"
#include "SampleSteps.h"
#include "SlotLoop.h"
#include "WaveForms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovin {

using namespace samplesteps;

namespace {

using slotloop::Hold;
using slotloop::kBlockSlots;
using slotloop::Shaped;
using slotloop::SlotKind;

constexpr double kPiD = 3.14159265358979323846;

struct Block : slotloop::SlotBlock {
    double ratio[kBlockSlots]; // the frequency at the slot, in cycles per sample
    double gain[kBlockSlots];  // edge ramps times level
    double shape[kBlockSlots];
    double sine[kBlockSlots];
    double cos2[kBlockSlots];
    double prev[kBlockSlots];
    bool steadyRun = false; // every slot sounds, each phase one fixed step after the one before
    double step = 0.0;
};

// Raised-cosine rise: the gain of the p-th sample of a ramp of m samples (p >= 1); beyond it, 1.
double rise(std::int64_t p, std::int64_t m) {
    if (p > m)
        return 1.0;
    if (p <= 0)
        return 0.0;
    return 0.5 - 0.5 * std::cos(kPiD * static_cast<double>(p) / static_cast<double>(m + 1));
}

// The open part of the pulse that holds `count`: its first count and the count after its last one,
// cut where the period ends. False when the pulses have no usable period.
bool openPart(const EngineState& s, std::int64_t count, std::int64_t& begin, std::int64_t& end) {
    std::int64_t period = static_cast<std::int64_t>(s.Fs) / s.PulsesPerSec;
    if (period <= 1)
        return false;
    const long double share = static_cast<long double>(period) * s.DutyFraction;
    // The gate is open while share > r: r = 0 .. ceil(share) - 1.
    const auto open =
        static_cast<std::int64_t>(std::clamp(std::ceil(share), 0.0L, static_cast<long double>(period)));
    begin = count - count % period;
    end = begin + open;
    if (s.ToneSamples > 0)
        end = std::min<std::int64_t>(end, s.ToneSamples);
    return true;
}

// A wave by its harmonics (the wave table's coefficients, every `step`-th from the fundamental),
// summed over a block of slots at once (the inner loops run across slots and vectorise). sin(k x)
// follows from the recurrence sin((k + d) x) = 2 cos(d x) sin(k x) - sin((k - d) x), d the step.
// Square: (sin x + sin 3x / 3 + ...), the fundamental at the set level; its peak is at most that
// level (a partial sum of the square's series never peaks above its fundamental's 4 / pi).
// Triangle: the plain triangle's series (8 / pi^2) (sin x - sin 3x / 9 + ...), peak at most 1.
// Sawtooth: every harmonic, scaled so that no partial sum peaks above 1.
// Built twice, for any x86-64 and for 256-bit vectors with fused multiply-add; the loader picks one.
__attribute__((target_clones("default", "arch=x86-64-v3"))) void
bandLimitedBlock(Block& b, int n, double (*harmonic)(std::int64_t), int step) {
    double top = 0.0;
    double first = -1.0;
    bool steady = true; // one frequency over the whole block (no sweep): one weight per harmonic
    for (int i = 0; i < n; ++i) {
        b.shape[i] = 0.0;
        if (b.kind[i] != Shaped) {
            b.ratio[i] = 0.0, b.phase[i] = 0.0;
        } else {
            first = first < 0.0 ? b.ratio[i] : first;
            steady &= b.ratio[i] == first;
        }
        top = std::max(top, b.ratio[i]);
        b.sine[i] = b.steadyRun ? 0.0 : fastwave::sin(b.phase[i]);
    }
    if (b.steadyRun && n > 0) {
        // A steady run: one sine and cosine, then the phasor turns by the step (its rounding grows
        // by about one part in 10^16 per slot, far below the 16 bits written).
        double sn = fastwave::sin(b.phase[0]), cs = std::cos(b.phase[0]);
        const double ss = std::sin(b.step), cc = std::cos(b.step);
        for (int i = 0; i < n; ++i) {
            b.sine[i] = sn;
            if (step == 1)
                b.cos2[i] = 2.0 * cs;
            const double next = sn * cc + cs * ss;
            cs = cs * cc - sn * ss;
            sn = next;
        }
    }
    if (step == 2) {
        for (int i = 0; i < n; ++i) {
            const double s = b.sine[i];
            b.cos2[i] = 2.0 - 4.0 * s * s; // 2 cos(2x)
            b.prev[i] = -s;                // sin(-x)
        }
    } else {
        for (int i = 0; i < n; ++i) {
            if (!b.steadyRun)
                b.cos2[i] = 2.0 * std::cos(b.phase[i]); // 2 cos(x)
            b.prev[i] = 0.0;                            // sin(0 x)
        }
    }
    if (!(top > 0.0))
        return;
    const std::int64_t last = bandlimit::highestHarmonic(top);
    for (std::int64_t k = 1; k <= last; k += step) {
        const double kd = static_cast<double>(k);
        const double coef = harmonic(k);
        if (steady || k == 1) {
            const double c = k == 1 ? coef : coef * bandlimit::harmonicWeight(kd * top);
            for (int i = 0; i < n; ++i) {
                b.shape[i] += c * b.sine[i];
                const double next = b.cos2[i] * b.sine[i] - b.prev[i];
                b.prev[i] = b.sine[i];
                b.sine[i] = next;
            }
        } else {
            for (int i = 0; i < n; ++i) {
                b.shape[i] += coef * bandlimit::harmonicWeight(kd * b.ratio[i]) * b.sine[i];
                const double next = b.cos2[i] * b.sine[i] - b.prev[i];
                b.prev[i] = b.sine[i];
                b.sine[i] = next;
            }
        }
    }
}

} // namespace

namespace {

// The phase steps of the clean fill: a plain block runs on in double precision, which is all a
// clean signal needs; every other slot steps as the straightforward fill does.
struct CleanAdvance {
    bool sweepPage;
    double factor;
    double addend;
    void plain(EngineState& r) const {
        const double twoPi = static_cast<double>(kTwoPi);
        r.Phase += r.PhaseInc;
        if (sweepPage)
            r.PhaseInc = r.PhaseInc * factor + addend;
        if (r.Phase > twoPi)
            r.Phase -= twoPi;
    }
    void general(EngineState& r) const { advancePhase(r, sweepPage); }
};

} // namespace

bool fillBufferClean(EngineState& state, const LiveInputs& live, std::uint8_t* buffer, int& size) {
    EngineState& s = state;
    SignalShaping& sh = s.shaping;
    const SignalOptions& o = live.signal;
    const PcmFormat pcm = live.format();
    const int slots = size > 0 ? size / pcm.sampleBytes() : 0;
    const std::int64_t ramp =
        o.rampMs > 0 ? std::max<std::int64_t>(1, std::llround(o.rampMs * static_cast<double>(s.Fs) / 1000.0))
                     : 0;
    const double target = s.AmpFactor;
    if (!sh.levelSet) {
        sh.level = sh.glideFrom = sh.glideTo = target;
        sh.glidePos = ramp;
        sh.levelSet = true;
    }
    const bool exactEnd = o.exactLength && !live.loop;

    // The count of the last sample heard of a tone that ends by itself: with exact lengths the last of
    // its period; otherwise the last of the buffer before the one that reaches the end, unless the
    // end falls within the first round of buffers, which the output plays whole.
    std::int64_t lastHeard = -1;
    if (ramp > 0 && !live.loop && s.ToneSamples > 0 && slots > 0) {
        const std::int64_t ending = (static_cast<std::int64_t>(s.ToneSamples) + slots - 1) / slots - 1;
        lastHeard = exactEnd || ending < sh.firstRound ? s.ToneSamples - 1 : ending * slots - 1;
    }
    const bool pulses = ramp > 0 && s.PulsesPerSec != 0;
    const WaveFormInfo* wave = waveFormWithNumber(live.waveFormIndex);
    const double full = pcm.engineScale();
    const double twoPi = static_cast<double>(kTwoPi);
    const slotloop::SlotRules rules{live.loop, live.sweepPage, pcm.holdsInPulseGaps(), exactEnd};
    const CleanAdvance advance{live.sweepPage, s.SweepFactor, s.SweepAddend};

    // Each computed slot's frequency and gain: the edge ramps at the start, the natural end and the
    // pulses, times the level, which glides to a new value over the ramp.
    Block b;
    const auto note = [&](int i, SlotKind kind, bool plain, const EngineState& now) {
        if (plain) {
            b.ratio[i] = now.PhaseInc * (1.0 / twoPi);
            b.gain[i] = target;
            return;
        }
        ++sh.sinceStart;
        if (kind == Hold)
            return;
        b.ratio[i] = s.PhaseInc / twoPi;
        if (sh.glideTo != target) {
            sh.glideFrom = sh.level;
            sh.glideTo = target;
            sh.glidePos = 0;
        }
        if (sh.glidePos < ramp) {
            ++sh.glidePos;
            sh.level = sh.glideFrom + (sh.glideTo - sh.glideFrom) * rise(sh.glidePos, ramp);
        } else {
            sh.level = target;
        }
        // sinceStart already counts this slot.
        double gain = std::min(1.0, rise(sh.sinceStart, ramp));
        if (lastHeard >= 0)
            gain = std::min(gain, rise(lastHeard - s.SampleCount + 1, ramp));
        std::int64_t begin = 0, end = 0;
        if (pulses && kind == Shaped && openPart(s, s.SampleCount, begin, end)) {
            const std::int64_t m = std::min(ramp, (end - begin) / 2);
            gain = std::min({gain, rise(s.SampleCount - begin + 1, m), rise(end - s.SampleCount, m)});
        }
        b.gain[i] = gain * sh.level;
    };

    const int written = slotloop::fillSlots(
        s, pcm, b, buffer, size,
        [&](int n) {
            // Most blocks of a steady tone have no edge, glide or end in them.
            const std::int64_t countAfter = static_cast<std::int64_t>(s.SampleCount) + n;
            const bool quiet = sh.glidePos >= ramp && sh.glideTo == target && sh.sinceStart >= ramp &&
                               (live.loop || lastHeard < 0 || countAfter + ramp <= lastHeard);
            const slotloop::SlotRun run = slotloop::runSlots(s, rules, b, n, quiet, advance, note);
            n = run.slots;
            if (run.plain) {
                sh.sinceStart += n;
                sh.level = target;
            }
            b.steadyRun = run.plain && !live.sweepPage;
            b.step = s.PhaseInc;

            if (wave && wave->noiseBlock) {
                const NoiseBlockInput in{s.Fs, b.kind, b.phase, s.PhaseInc / twoPi, n};
                wave->noiseBlock(s.noise, in, b.shape);
            } else if (o.bandLimited && wave && wave->harmonic) {
                bandLimitedBlock(b, n, wave->harmonic, wave->harmonicStep);
            } else {
                for (int i = 0; i < n; ++i) {
                    if (b.kind[i] == Shaped)
                        b.shape[i] = wave ? wave->shape(b.phase[i]) : 0.0;
                }
            }
            return n;
        },
        [&](int i) {
            const double v = b.shape[i] * b.gain[i] * full;
            // Only a noise's peaks reach beyond full scale: they are limited, and counted.
            s.limitedSamples += (v > full || v < -full) ? 1 : 0;
            return static_cast<std::int32_t>(std::lrint(std::clamp(v, -full, full)));
        });
    ++sh.fills;
    return slotloop::finishFill(s, live.loop, pcm, buffer, size, written, exactEnd);
}

} // namespace tovin
