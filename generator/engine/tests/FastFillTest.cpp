// The fast fill against the straightforward one: the same bytes, the same state, the same result,
// buffer after buffer over minutes of audio; and the double-precision wave shapes against their
// proven error bounds, at phases chosen next to rounding boundaries.
#include "EngineFixture.h"
#include "EngineMath.h"
#include "FastWave.h"
#include "SampleSteps.h"
#include "SampleSynth.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace tovin::test {
namespace {

// Drives two fills from equal engine states and expects them to stay equal, sample for sample and
// counter for counter. The parameterised suite sets a tone through the in-memory fields,
// recomputes, copies the state and then lets each fill advance its own copy over the same live
// inputs. The boundary tests go one level deeper: they call the block functions directly on chosen
// phases, compare the values these vouch for, and then send the same phases through one-sample
// fills. The bounds tests measure the bare sine and triangle kernels against long double
// functions.
constexpr long double kPiL = std::numbers::pi_v<long double>;

// Every field, floating ones bit for bit.
void expectSameState(const EngineState& a, const EngineState& b, const std::string& where) {
    // The comparison of bits tells -0.0 from 0.0 and shows a difference in the last place. The
    // phase is carried into the next buffer, so even such a small difference could grow into
    // different samples later. The cast compiles only while the field is 64 bits wide.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.Phase), std::bit_cast<std::uint64_t>(b.Phase)) << where;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.PhaseInc), std::bit_cast<std::uint64_t>(b.PhaseInc)) << where;
    EXPECT_EQ(a.SampleCount, b.SampleCount) << where;
    EXPECT_EQ(a.CurrentSample, b.CurrentSample) << where;
    EXPECT_EQ(a.ToneSamples, b.ToneSamples) << where;
    EXPECT_EQ(a.Fs, b.Fs) << where;
}

struct Tone {
    const char* name;
    int wave;
    bool sweep;
    bool logarithmic;
    int bits;
    const char* bandwidth; // Fs is twice this
    const char* from;      // fEdit, or fInit on the sweep page
    const char* to;        // fFinal
    const char* seconds;   // Duration
    const char* pulses;
    const char* duty;
    bool offset;
    const char* level;
    bool loop;
    int bufferBytes;
    double minutes; // of audio compared
    // The wider resolutions by their place in the resolution list (-1: the integer encoding of
    // `bits`), and the dither, which makes the engine compute 65536 times finer.
    int resolution = -1;
    bool dither = false;

    SampleEncoding encoding() const {
        return resolution >= 0 ? resolutionEncoding(resolution) : *encodingWithBits(bits);
    }
};

// The parameter comes in through WithParamInterface because EngineTest already derives from
// testing::Test; TestWithParam would bring in a second Test base. GoogleTest builds a new object
// for each tone, so no state passes from one row to the next.
class FastFill : public EngineTest, public ::testing::WithParamInterface<Tone> {
protected:
    void setUpTone(const Tone& t) {
        fields.setBandwidthText(t.bandwidth);
        fields.setWaveFormIndex(t.wave);
        fields.setActivePage(t.sweep ? TonePage::Sweep : TonePage::Constant);
        fields.setChecked(ToneCheck::Logarithmic, t.logarithmic);
        // The start frequency has a different field on each page, and only the one for the active
        // page is written.
        fields.setText(t.sweep ? ToneText::fInit : ToneText::fEdit, t.from);
        fields.setText(ToneText::fFinal, t.to);
        fields.setText(ToneText::Duration, t.seconds);
        fields.setText(ToneText::Pulses, t.pulses);
        fields.setText(ToneText::DutyCycle, t.duty);
        fields.setChecked(ToneCheck::chkPositiveOffset, t.offset);
        fields.setText(ToneText::Amplitude, t.level);
        fields.setChecked(ToneCheck::chkLoop, t.loop);
        // Runs after the last field is set, so that the derived values belong to the whole tone
        // and not to a half-filled form.
        recompute();
        // The context's showError collects messages here. One message means the recompute objected
        // to the row, and the comparison would then say little about the intended tone.
        ASSERT_TRUE(errors.empty());
        // Both fills start at the first sample of the tone; the reference copy, taken after this,
        // inherits the two zeros.
        state.Phase = 0.0;
        state.SampleCount = 0;
    }
};

TEST_P(FastFill, SameBytesAndStateAsTheStraightforwardFill) {
    const Tone& t = GetParam();
    setUpTone(t);
    EngineState reference = state;
    LiveInputs live = readLiveInputs(fields, t.encoding());
    live.signal.dither = t.dither;
    std::vector<std::uint8_t> fast(static_cast<std::size_t>(t.bufferBytes));
    std::vector<std::uint8_t> slow(fast.size());
    const long samples = static_cast<long>(t.minutes * 60.0 * state.Fs);
    const long buffers = samples * encodingInfo(t.encoding()).bytes / t.bufferBytes + 1;
    long mismatches = 0;
    for (long n = 0; n < buffers && mismatches < 5; ++n) {
        int fastSize = t.bufferBytes;
        int slowSize = t.bufferBytes;
        const bool fastGoesOn = fillBuffer(state, live, fast.data(), fastSize);
        const bool slowGoesOn = fillBufferReference(reference, live, slow.data(), slowSize);
        const std::string where = std::string(t.name) + ", buffer " + std::to_string(n);
        ASSERT_EQ(fastGoesOn, slowGoesOn) << where;
        ASSERT_EQ(fastSize, slowSize);
        if (fast != slow) {
            ++mismatches;
            for (std::size_t i = 0; i < fast.size(); ++i) {
                if (fast[i] != slow[i]) {
                    ADD_FAILURE() << where << ", first different byte " << i;
                    break;
                }
            }
        }
        expectSameState(state, reference, where);
        if (!slowGoesOn && !t.loop)
            break;
    }
    EXPECT_EQ(mismatches, 0);
}

// Every wave form, both resolutions, constant tones and both sweep kinds (up and down), pulses with
// a closed gate at both resolutions, positive offset, reduced levels, a tone that ends, and buffer
// sizes that are not a whole number of blocks or samples.
INSTANTIATE_TEST_SUITE_P(
    LongRuns, FastFill,
    ::testing::Values(Tone{"Sine1000Hz96k16", 0, false, false, 16, "48000", "1000", "", "120", "0", "50",
                           false, "100", true, 64536, 2.0},
                      Tone{"Sine997Hz44k8", 0, false, false, 8, "22050", "997,3", "", "3", "0", "50", false,
                           "100", true, 16384, 3.0},
                      Tone{"Square1000Hz96k16", 1, false, false, 16, "48000", "1000", "", "120", "0", "50",
                           false, "100", true, 16384, 2.0},
                      Tone{"Square440Hz22k8", 1, false, false, 8, "11025", "440", "", "7", "0", "50", false,
                           "100", true, 4096, 4.0},
                      Tone{"Triangle1000Hz96k16", 2, false, false, 16, "48000", "1000", "", "120", "0", "50",
                           false, "100", true, 32768, 1.0},
                      Tone{"Triangle3001Hz48k8", 2, false, false, 8, "24000", "3001", "", "5", "0", "50",
                           false, "100", true, 8192, 2.0},
                      Tone{"SineLogSweep96k16", 0, true, true, 16, "48000", "20", "20000", "10", "0", "50",
                           false, "100", true, 16384, 2.0},
                      Tone{"SquareLogSweep44k8", 1, true, true, 8, "22050", "100", "10000", "3", "0", "50",
                           false, "100", true, 16384, 3.0},
                      Tone{"TriangleLogSweepDown48k16", 2, true, true, 16, "24000", "15000", "50", "4", "0",
                           "50", false, "100", true, 16384, 1.5},
                      Tone{"SineLinSweep22k8", 0, true, false, 8, "11025", "100", "5000", "3", "0", "50",
                           false, "100", true, 4096, 4.0},
                      Tone{"SquareLinSweepDown96k16", 1, true, false, 16, "48000", "22000", "1", "6", "0",
                           "50", false, "100", true, 64536, 2.0},
                      Tone{"TriangleLinSweep44k8", 2, true, false, 8, "22050", "200", "20000", "9", "0", "50",
                           false, "100", true, 16384, 2.0},
                      Tone{"SinePulsed13Duty70_96k16", 0, false, false, 16, "48000", "1000", "", "120", "13",
                           "70", false, "100", true, 16384, 2.0},
                      Tone{"TrianglePulsed7Duty33_44k8", 2, false, false, 8, "22050", "523,25", "", "10", "7",
                           "33.3", false, "100", true, 8192, 2.0},
                      Tone{"SquarePulsed120Duty100_96k16", 1, false, false, 16, "48000", "1000", "", "120",
                           "120", "100", false, "100", true, 16384, 1.0},
                      Tone{"SineSweepPulsedOffset48k8", 0, true, true, 8, "24000", "30", "18000", "5", "11",
                           "45", true, "100", true, 16384, 2.0},
                      Tone{"SineOffset96k16", 0, false, false, 16, "48000", "1234.5", "", "120", "0", "50",
                           true, "100", true, 16384, 1.5},
                      Tone{"TriangleOffsetSweep22k16", 2, true, false, 16, "11025", "5000", "20", "2", "0",
                           "50", true, "100", true, 4096, 3.0},
                      Tone{"SquareOffsetPulsed22k8", 1, false, false, 8, "11025", "100", "", "3", "3", "50",
                           true, "100", true, 4096, 3.0},
                      Tone{"SineLevel37_96k16", 0, false, false, 16, "48000", "1000", "", "120", "0", "50",
                           false, "37", true, 16384, 1.5},
                      Tone{"TriangleLevel0_44k16", 2, false, false, 16, "22050", "440", "", "120", "0", "50",
                           false, "0", true, 16384, 1.0},
                      Tone{"SineEndsAfter3s96k16", 0, false, false, 16, "48000", "1000", "", "3", "0", "50",
                           false, "100", false, 16384, 1.0},
                      Tone{"TriangleOddBuffer48k16", 2, true, true, 16, "24000", "20", "20000", "3", "0",
                           "50", false, "90", true, 4097, 1.0},
                      // The sawtooth and the noises: the noises draw the same values in both fills,
                      // with pulses, sweeps (band noise follows one), the offset and 8 bits.
                      Tone{"Sawtooth1000Hz96k16", 8, false, false, 16, "48000", "1000", "", "120", "0", "50",
                           false, "100", true, 16384, 1.0},
                      Tone{"SawtoothLogSweep44k8", 8, true, true, 8, "22050", "20", "20000", "4", "7", "60",
                           false, "90", true, 8192, 1.0},
                      Tone{"White48k16", 3, false, false, 16, "24000", "1000", "", "3", "0", "50", false,
                           "100", true, 16384, 0.5},
                      Tone{"PinkPulsed44k8", 4, false, false, 8, "22050", "1000", "", "3", "5", "50", true,
                           "100", true, 8192, 0.5},
                      Tone{"Brown96k16", 5, false, false, 16, "48000", "1000", "", "3", "0", "50", false,
                           "80", false, 16384, 0.5},
                      Tone{"PeriodicPink48k16", 6, false, false, 16, "24000", "1000", "", "3", "3", "30",
                           false, "100", true, 4097, 0.5},
                      Tone{"BandNoiseSweep48k16", 7, true, true, 16, "24000", "50", "15000", "5", "0", "50",
                           false, "100", true, 16384, 0.5},
                      // The wider resolutions (the scales of 2^23 - 1 and 2^31 - 1) and dither
                      // (32767 x 65536), at the high rates too.
                      Tone{"Sine1000Hz192k24", 0, false, false, 24, "96000", "1000", "", "120", "0", "50",
                           false, "100", true, 24576, 1.0, 2},
                      Tone{"Sine997Hz192k32", 0, false, false, 32, "96000", "997", "", "120", "0", "50",
                           false, "99", true, 32768, 1.0, 3},
                      Tone{"Sine997Hz48kFloat", 0, false, false, 32, "24000", "997", "", "120", "0", "50",
                           false, "99", true, 32768, 1.0, 4},
                      Tone{"TriangleLogSweep176kFloat", 2, true, true, 32, "88200", "20", "80000", "10", "0",
                           "50", false, "83", true, 16384, 1.0, 4},
                      Tone{"SquareLinSweepDown96k32", 1, true, false, 32, "48000", "22000", "1", "6", "0",
                           "50", false, "37", true, 65536, 1.0, 3},
                      Tone{"SinePulsedOffset192k24", 0, false, false, 24, "96000", "440", "", "5", "7", "30",
                           true, "90", true, 24576, 1.0, 2},
                      Tone{"SineDithered44k16", 0, false, false, 16, "22050", "997", "", "120", "0", "50",
                           false, "40", true, 16384, 1.0, -1, true},
                      Tone{"TrianglePulsedDithered22k8", 2, false, false, 8, "11025", "523,25", "", "10", "7",
                           "33.3", true, "70", true, 8192, 1.0, -1, true},
                      Tone{"SquareLogSweepDithered96k16", 1, true, true, 16, "48000", "30", "15000", "4", "0",
                           "50", false, "100", true, 16384, 1.0, -1, true}),
    [](const ::testing::TestParamInfo<Tone>& info) { return std::string(info.param.name); });

// The straightforward value for one phase, through the path the fill itself takes: a constant tone
// that stands still (PhaseInc 0) computes every slot at exactly this phase.
class BoundaryPhases : public ::testing::Test {
protected:
    static std::int32_t fillOne(double phase, int wave, float ampFactor, bool fast,
                                SampleEncoding encoding = SampleEncoding::Signed16) {
        EngineState s;
        s.Fs = 96000;
        s.Phase = phase;
        s.PhaseInc = 0.0;
        s.ToneSamples = 1000;
        s.AmpFactor = ampFactor;
        LiveInputs live;
        live.waveFormIndex = wave;
        live.loop = true;
        live.encoding = encoding;
        std::uint8_t bytes[kMaxSampleBytes];
        int size = encodingInfo(encoding).bytes;
        if (fast)
            fillBuffer(s, live, bytes, size);
        else
            fillBufferReference(s, live, bytes, size);
        return static_cast<std::int32_t>(live.format().value(bytes));
    }

    // Runs one build of the block functions over the phases; checks each sure value against the
    // straightforward one and returns how many were left to it.
    static int checkBuild(bool wide, const std::vector<double>& phases, int wave, float ampFactor,
                          std::int32_t fullScale = 32767) {
        const long double amplitudeL =
            samplesteps::amplitudeOf(EngineState{.AmpFactor = ampFactor}, fullScale);
        const double amplitude = static_cast<double>(amplitudeL);
        const double plus = enginemath::roundToInt32(amplitudeL);
        const double minus = enginemath::roundToInt32(-amplitudeL);
        std::vector<double> value(phases.size()), sure(phases.size());
        const int n = static_cast<int>(phases.size());
        if (wave == 0)
            (wide ? fastwave::wide::sineBlock : fastwave::generic::sineBlock)(phases.data(), n, amplitude,
                                                                              value.data(), sure.data());
        else if (wave == 1)
            (wide ? fastwave::wide::squareBlock
                  : fastwave::generic::squareBlock)(phases.data(), n, plus, minus, value.data(), sure.data());
        else
            (wide ? fastwave::wide::triangleBlock
                  : fastwave::generic::triangleBlock)(phases.data(), n, amplitude, value.data(), sure.data());
        int unsure = 0;
        for (std::size_t i = 0; i < phases.size(); ++i) {
            if (sure[i] == 0.0) {
                ++unsure;
                continue;
            }
            EXPECT_EQ(static_cast<std::int32_t>(value[i]),
                      samplesteps::waveValue(phases[i], amplitudeL, wave))
                << (wide ? "wide" : "generic") << " build, wave " << wave << ", phase " << std::hexfloat
                << phases[i];
        }
        return unsure;
    }

    // Checks the fast fill and both builds of the block functions (the wide one where the processor
    // has it) at each phase; returns how many the block functions left to the straightforward path.
    static int check(const std::vector<double>& phases, int wave, float ampFactor,
                     SampleEncoding encoding = SampleEncoding::Signed16) {
        const std::int32_t fullScale = encodingInfo(encoding).engineScale;
        const int unsure = checkBuild(false, phases, wave, ampFactor, fullScale);
        if (fastwave::wideVectorsAvailable())
            checkBuild(true, phases, wave, ampFactor, fullScale);
        for (double p : phases)
            EXPECT_EQ(fillOne(p, wave, ampFactor, true, encoding),
                      fillOne(p, wave, ampFactor, false, encoding))
                << "wave " << wave << " phase " << std::hexfloat << p;
        return unsure;
    }

    // The doubles next to x, a few steps either way, and two a little further off.
    static void around(std::vector<double>& out, double x, int steps = 3) {
        // Adds 3 + 2 * steps phases, nine by default. Near pi neighbouring doubles are 2^-51
        // apart, so three steps stay extremely close, while the offset 2^-32 is already 524,288
        // steps away.
        double lo = x, hi = x;
        out.push_back(x);
        out.push_back(x + 0x1p-32);
        out.push_back(x - 0x1p-24);
        for (int i = 0; i < steps; ++i) {
            lo = std::nextafter(lo, -1e9);
            hi = std::nextafter(hi, 1e9);
            out.push_back(lo);
            out.push_back(hi);
        }
    }
};

TEST_F(BoundaryPhases, SineScaledNextToHalves) {
    // Phases whose sine times 32767 (or a lower level's amplitude) is a whole number plus a half.
    for (float amp : {1.0f, 0.1f, 0.7079458f}) {
        const long double a = 32767.0L * amp;
        std::vector<double> phases;
        // The range keeps (k + 0.5) / a strictly between -1 and 1, where the arcsine is defined.
        // At full amplitude the stride of 97 gives 676 halves.
        for (long k = -static_cast<long>(a); k < static_cast<long>(a); k += 97) {
            const long double half = (static_cast<long double>(k) + 0.5L) / a;
            const long double x = std::asin(half);
            // Three phases with the same sine: on the rising flank, mirrored on the falling one,
            // and a whole turn later. The kernel has to reduce each of them differently to reach
            // the same half.
            around(phases, static_cast<double>(x));
            around(phases, static_cast<double>(kPiL - x));
            around(phases, static_cast<double>(2 * kPiL + x));
        }
        const int unsure = check(phases, 0, amp);
        EXPECT_GT(unsure, 0) << "no phase came near enough to a half to be left to the extended sine";
        // If all phases were left open, checkBuild would have compared nothing, so some must be
        // answered by the fast path.
        EXPECT_LT(unsure, static_cast<int>(phases.size()));
    }
}

// On the scales of 24 and 32 bits: phases whose sine or triangle times the amplitude is a whole
// number plus a half, where the margins (relative to the value) must hand the sample over.
TEST_F(BoundaryPhases, WideScalesNextToHalves) {
    for (const SampleEncoding encoding : {SampleEncoding::Signed24, SampleEncoding::Signed32}) {
        for (float amp : {1.0f, 0.8912509f, 0.1f}) {
            const long double a = static_cast<long double>(encodingInfo(encoding).engineScale) * amp;
            std::vector<double> sines, triangles;
            for (long double share = -0.999L; share < 1.0L; share += 0.0173L) {
                const long double half = std::floor(share * a) + 0.5L;
                const long double x = std::asin(half / a);
                around(sines, static_cast<double>(x));
                around(sines, static_cast<double>(kPiL - x));
                // The triangle is linear in its float phase between the peaks.
                const float f = static_cast<float>(half / a * kPiL / 2);
                triangles.push_back(f);
                triangles.push_back(std::nextafter(f, 10.0f));
            }
            EXPECT_GT(check(sines, 0, amp, encoding), 0) << "no phase near enough to a half";
            check(triangles, 2, amp, encoding);
        }
        std::vector<double> crossings;
        for (int k = 0; k <= 2; ++k)
            around(crossings, static_cast<double>(k * kPiL), 20);
        // Every level's square: the amplitude's double may fall on the other side of a half.
        for (int level = 0; level <= 100; ++level)
            check(crossings, 1, static_cast<float>(std::pow(10.0L, (level - 100.0L) / 20.0L)), encoding);
    }
}

TEST_F(BoundaryPhases, SquareSignNextToZeroCrossings) {
    // The double nearest to a multiple of pi is not the true crossing, so the 40 steps either way
    // supply phases on both sides of the sign change.
    std::vector<double> phases;
    for (int k = 0; k <= 3; ++k)
        around(phases, static_cast<double>(k * kPiL), 40);
    around(phases, 0.0, 40);
    // Negative zero and the smallest subnormals of either sign: here the sign is all that decides
    // between the two levels.
    phases.push_back(-0.0);
    phases.push_back(0x1p-1074);
    phases.push_back(-0x1p-1074);
    EXPECT_GT(check(phases, 1, 1.0f), 0);
}

TEST_F(BoundaryPhases, TriangleNextToFloatAndSampleBoundaries) {
    // The triangle takes the phase as a float: floats near the peaks and crossings, and phases where
    // the triangle times 32767 is a whole number plus a half.
    std::vector<double> phases;
    // The peaks, the crossings and the start of the turn, rounded to float. Each gives 40
    // neighbouring floats: 20 upwards beginning with the target itself and 20 downwards beginning
    // one below it.
    for (long double target : {kPiL / 2, kPiL, 3 * kPiL / 2, 2 * kPiL, 0.0L}) {
        float f = static_cast<float>(target);
        for (int i = 0; i < 20; ++i) {
            phases.push_back(f);
            f = std::nextafter(f, 10.0f);
        }
        f = static_cast<float>(target);
        for (int i = 0; i < 20; ++i)
            phases.push_back(f = std::nextafter(f, -10.0f));
    }
    // On the rising flank the triangle is phase * 2 / pi, so the wanted value times pi / 2 is its
    // phase. With k = 16383 the value would be 16383.5 / 32767 = 0.5 and the phase pi / 4.
    for (long k = -32767; k < 32767; k += 61) {
        const long double phase = (static_cast<long double>(k) + 0.5L) / 32767.0L * kPiL / 2;
        float f = static_cast<float>(phase);
        for (int i = 0; i < 3; ++i) {
            phases.push_back(f);
            // The same value on the falling flank.
            phases.push_back(static_cast<float>(kPiL) - f);
            f = std::nextafter(f, 10.0f);
        }
    }
    // The count is ignored; the comparisons inside check are the test.
    check(phases, 2, 1.0f);
}

TEST_F(BoundaryPhases, BothBuildsAgreeWithTheStraightforwardPathAtRandomPhases) {
    // A fixed seed repeats the same phases from run to run, so a failure can be reproduced.
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> turn(0.0, 6.3);
    std::vector<double> phases(300000);
    for (double& p : phases)
        p = turn(rng);
    for (int wave : {0, 1, 2}) {
        // Random phases seldom fall next to a rounding boundary. Fewer than 20 open ones in
        // 300,000 shows that the margins are narrow enough for the fast path to do nearly all the
        // work.
        EXPECT_LT(checkBuild(false, phases, wave, 1.0f), 20) << wave;
        if (fastwave::wideVectorsAvailable()) {
            EXPECT_LT(checkBuild(true, phases, wave, 0.7079458f), 20) << wave;
        }
    }
}

TEST_F(BoundaryPhases, OutsideTheDomainTheStraightforwardPathDecides) {
    // Finite phases beyond the domain on both sides, then infinity and NaN. NaN makes every
    // ordered comparison false, so a range test has to be written in the form that rejects it.
    const std::vector<double> phases = {fastwave::kDomain * 2,
                                        -fastwave::kDomain * 3,
                                        1e300,
                                        -1e300,
                                        std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::quiet_NaN(),
                                        1e17};
    // Here the count must equal the number of phases: not one value may be vouched for. The
    // one-sample fills inside check still have to agree.
    for (int wave : {0, 1, 2})
        EXPECT_EQ(check(phases, wave, 1.0f), static_cast<int>(phases.size())) << wave;
}

// The sawtooth's block function: next to its fall at pi, next to halves of the scaled value, at
// random phases and outside its range, every sure value is the straightforward one.
TEST_F(BoundaryPhases, SawtoothNextToItsFallAndToHalves) {
    std::vector<double> phases;
    around(phases, static_cast<double>(kPiL), 40);
    around(phases, 0.0, 10);
    around(phases, 6.28, 10);
    for (long k = -32767; k < 32767; k += 53)
        around(phases, static_cast<double>((static_cast<long double>(k) + 0.5L) / 32767.0L * kPiL +
                                           (k < 0 ? 2 * kPiL : 0.0L)));
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> turn(0.0, 6.28);
    for (int i = 0; i < 100000; ++i)
        phases.push_back(turn(rng));
    // Beyond one turn (a backwards beat) the straightforward path decides.
    for (double p : {-1.0, -0.0, 6.2832, 7.5, -20.0})
        phases.push_back(p);
    for (float amp : {1.0f, 0.7079458f}) {
        const long double amplitudeL = samplesteps::amplitudeOf(EngineState{.AmpFactor = amp});
        std::vector<double> value(phases.size()), sure(phases.size());
        fastwave::sawtoothBlock(phases.data(), static_cast<int>(phases.size()),
                                static_cast<double>(amplitudeL), value.data(), sure.data());
        int unsure = 0;
        for (std::size_t i = 0; i < phases.size(); ++i) {
            if (sure[i] == 0.0) {
                ++unsure;
                continue;
            }
            EXPECT_EQ(static_cast<std::int32_t>(value[i]), samplesteps::waveValue(phases[i], amplitudeL, 8))
                << std::hexfloat << phases[i];
        }
        EXPECT_GT(unsure, 0);
        EXPECT_LT(unsure, static_cast<int>(phases.size()) / 10);
        for (std::size_t i = 0; i < phases.size(); i += 97)
            EXPECT_EQ(fillOne(phases[i], 8, amp, true), fillOne(phases[i], 8, amp, false)) << phases[i];
    }
}

// The bounds the margins are built on, measured against the extended functions: the proof gives
// at least four times room, so a measured error above a quarter of the bound means a broken kernel.
TEST(FastWaveBounds, SineWithinAQuarterOfItsBound) {
    std::mt19937_64 rng(1);
    // Covers a full turn with some room on either side.
    std::uniform_real_distribution<double> turn(-0.5, 7.0);
    std::vector<double> xs;
    for (int i = 0; i < 2000000; ++i)
        xs.push_back(turn(rng));
    for (int k = -4; k <= 4; ++k) // next to whole and half turns, where the sine is smallest or 1
        for (int j = 1; j <= 60; ++j) {
            // The offsets run from 1/2 down to 2^-60. Around zero they all give distinct phases;
            // next to the other multiples the smallest ones vanish in rounding and repeat the
            // centre.
            xs.push_back(static_cast<double>(k * kPiL / 2) + std::ldexp(1.0, -j));
            xs.push_back(static_cast<double>(k * kPiL / 2) - std::ldexp(1.0, -j));
        }
    // Geometric steps reach large phases with few points, up to the limit of the domain.
    for (double x = 1.0; x <= fastwave::kDomain; x *= 1.37)
        xs.push_back(x);
    double worst = 0.0;
    for (double x : xs) {
        const double fast = fastwave::sin(x);
        const long double error =
            std::fabs(static_cast<long double>(fast) - std::sin(static_cast<long double>(x)));
        // The error is taken as a fraction of the bound for this very result, so small and large
        // sines are judged on the same scale.
        worst = std::max(worst, static_cast<double>(error / fastwave::sineErrorBound(fast)));
    }
    EXPECT_LT(worst, 0.25);
}

TEST(FastWaveBounds, TriangleWithinAQuarterOfItsBound) {
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<float> ss;
    for (int i = 0; i < 1000000; ++i)
        ss.push_back(unit(rng));
    // The size check ends this loop, not its condition: after 1,000,000 random values it adds
    // 100,001 floats, from 1 down to about 0.994.
    for (float s = 1.0f; s > 0.5f; s = std::nextafter(s, 0.0f)) { // the steep ends, float by float
        ss.push_back(s);
        if (ss.size() > 1100000)
            break;
    }
    // Goes down to 2^-139, past the smallest normal float of 2^-126, so subnormal inputs are
    // measured too.
    for (int j = 1; j < 140; ++j)
        ss.push_back(std::ldexp(1.0f, -j));
    // Sines of 45, 22.5 and 67.5 degrees, where the triangle is close to 0.5, 0.25 and 0.75; the
    // first two are neighbouring floats around the 45 degree value.
    for (float t : {0.70710677f, 0.70710683f, 0.38268343f, 0.9238795f})
        ss.push_back(t);
    double worst = 0.0;
    for (float s : ss) {
        // The slope of the arcsine is infinite at both ends, and the end points themselves are
        // left out of the measurement.
        if (std::fabs(s) == 1.0f)
            continue;
        const double fast = fastwave::triangleOfSine(s);
        const long double ls = s;
        const long double exact = 2.0L / kPiL * std::asin(ls);
        const long double error = std::fabs(static_cast<long double>(fast) - exact);
        worst = std::max(worst, static_cast<double>(error / fastwave::triangleErrorBound(fast)));
    }
    EXPECT_LT(worst, 0.25);
}

// Amplitudes outside full scale are left to the straightforward fill whole.
TEST(FastFillRange, FollowsTheStraightforwardFillOutsideFullScale) {
    // Too large, negative, not a number, and three times full scale, whose peak would be about
    // 98,301 and does not fit 16 bits.
    for (float amp : {70000.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 3.0f}) {
        // 7 and -1 name none of the three wave forms; the fast fill has to treat them as the
        // reference does.
        for (int wave : {0, 1, 2, 7, -1}) {
            EngineState a;
            a.Fs = 44100;
            a.PhaseInc = 0.1;
            a.ToneSamples = 44100;
            a.AmpFactor = amp;
            // Copied once all fields are set, so both fills start equal.
            EngineState b = a;
            LiveInputs live;
            live.waveFormIndex = wave;
            live.loop = true;
            std::vector<std::uint8_t> x(4096), y(4096);
            int sx = 4096, sy = 4096;
            fillBuffer(a, live, x.data(), sx);
            fillBufferReference(b, live, y.data(), sy);
            EXPECT_EQ(x, y) << amp << " " << wave;
            expectSameState(a, b, "amplitude " + std::to_string(amp));
        }
    }
}

} // namespace
} // namespace tovin::test
