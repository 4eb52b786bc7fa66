#include "SampleSynth.h"
#include "EngineState.h"
#include "WaveForms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace tovin {
namespace {

constexpr long double kTwoPi = 2.0L * std::numbers::pi_v<long double>;

// Unscoped on purpose of use: the values go to nextsample as plain int wave indexes, next to
// invalid ones such as -1 and 3.
enum Wave { Sine = 0, Square = 1, Triangle = 2 };

// The ratio is rounded to float first and PhaseInc is derived from that, so most frequencies are
// only approximate. 11025 / 44100 = 0.25 is exact. A frequency of 0 freezes the phase at 0, where
// a square gives a constant +32767.
EngineState toneAt(long double frequency, std::int32_t fs = 44100) {
    EngineState s;
    s.Fs = fs;
    s.StartRatio = static_cast<float>(frequency / fs);
    s.FinalRatio = s.StartRatio;
    s.PhaseInc = static_cast<double>(s.StartRatio * kTwoPi);
    s.ToneSamples = 3 * fs;
    return s;
}

TEST(WaveShape, SignAndTriangleHelpers) {
    EXPECT_EQ(sign(-0.5), -1);
    EXPECT_EQ(sign(0.0), 1);
    EXPECT_EQ(sign(2.0), 1);
    EXPECT_EQ(triangle(0.0f), 0.0f);
    // Linear between the peaks: (2 / pi) x arcsin(sin x).
    for (float x = -7.0f; x < 7.0f; x += 0.01f) {
        const long double expected =
            2.0L / std::numbers::pi_v<long double> * std::asin(std::sin((long double)x));
        EXPECT_NEAR(triangle(x), expected, 2e-3) << x;
        EXPECT_LE(std::fabs(triangle(x)), 1.0f);
    }
    // A quarter of pi is halfway up the first slope: 2 / pi x pi / 4 = 0.5.
    EXPECT_NEAR(triangle(static_cast<float>(std::numbers::pi / 4)), 0.5f, 1e-4);
    EXPECT_EQ(triangle(static_cast<float>(std::numbers::pi / 2)), 1.0f);
}

TEST(WaveShape, SineStaysInFullScaleAndReachesIt) {
    EngineState s = toneAt(11025); // a quarter turn per sample
    std::int32_t lo = 0, hi = 0;
    for (int n = 0; n < 4000; ++n) {
        const std::int32_t v = nextsample(s, false, Sine);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(hi, 32767);
    EXPECT_EQ(lo, -32767);

    // 997 shares no factor with 44100, so one second meets many different phases instead of
    // repeating a few.
    s = toneAt(997);
    for (int n = 0; n < 44100; ++n) {
        const std::int32_t v = nextsample(s, false, Sine);
        ASSERT_LE(v, 32767);
        ASSERT_GE(v, -32767);
    }
}

TEST(WaveShape, FirstSampleIsComputedAtOneIncrement) {
    EngineState s = toneAt(1000);
    // The phase advances before the shape is read: the first sample is sin(0.1425) x 32767, about
    // 4653, not 0.
    EXPECT_EQ(nextsample(s, false, Sine), std::lround(std::sin((long double)s.PhaseInc) * 32767.0L));
    EXPECT_EQ(s.Phase, s.PhaseInc);
}

TEST(WaveShape, SquareIsExactlyFullScaleAndPositiveAtZero) {
    EngineState s = toneAt(0);
    ASSERT_EQ(s.PhaseInc, 0.0);
    EXPECT_EQ(nextsample(s, false, Square), 32767); // sin 0 = 0 counts as positive

    s = toneAt(1234.5);
    for (int n = 0; n < 10000; ++n) {
        const std::int32_t v = nextsample(s, false, Square);
        ASSERT_TRUE(v == 32767 || v == -32767) << v;
    }
}

TEST(WaveShape, LevelScalesEveryShape) {
    for (int wave : {Sine, Square, Triangle}) {
        // After one quarter turn all three shapes stand at their peak, so one expected value
        // serves them all.
        EngineState s = toneAt(11025);
        s.AmpFactor = 0.1f;
        EXPECT_EQ(nextsample(s, false, wave), 3277) << wave; // Round(32767 x 0.1f)
    }
}

TEST(WaveShape, PositiveOffsetMapping) {
    const struct {
        double phase;
        int wave;
        std::int32_t expected;
    } cases[] = {
        {0.0, Square, 32767},                               // +32767 -> 32767
        {4.0, Square, 1},                                   // -32767 -> 1
        {0.0, Sine, 16384},                                 // 0 -> 16384
        {0.0, -1, 16384},                                   // no wave form: the resting level
        {0.0, static_cast<int>(waveForms().size()), 16384}, // the first number past the wave table
    };
    for (const auto& c : cases) {
        EngineState s;
        s.Phase = c.phase;
        s.PositiveOffsetOn = true;
        EXPECT_EQ(nextsample(s, false, c.wave), c.expected) << c.phase << " " << c.wave;
    }
    EngineState s = toneAt(1000);
    EXPECT_EQ(nextsample(s, false, -1), 0); // silence without offset
}

TEST(WaveShape, PhaseWrapsOnceAboveTwoPi) {
    EngineState s;
    s.Phase = 6.0;
    s.PhaseInc = 0.5;
    nextsample(s, false, Sine);
    EXPECT_EQ(s.Phase, static_cast<double>(6.5L - kTwoPi));
    // At most one turn is taken off per sample.
    s.Phase = 0.0;
    s.PhaseInc = 20.0;
    // 20 - 6.283 leaves 13.717, still above one turn; a full reduction would give about 1.150.
    nextsample(s, false, Sine);
    EXPECT_EQ(s.Phase, static_cast<double>(20.0L - kTwoPi));
}

struct PulseCase {
    std::int32_t pulses;
    std::int32_t period;
};

TEST(PulseGate, PeriodsAndDutyAtFs44100) {
    // The period is Fs / pulses in whole samples: 44100 / 13 = 3392.3 becomes 3392.
    const PulseCase cases[] = {{10, 4410}, {7, 6300}, {13, 3392}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pulses);
        EngineState s = toneAt(0); // square with PhaseInc 0: +32767 while the gate is open
        s.PulsesPerSec = c.pulses;
        s.DutyFraction = 0.5f;
        int open = 0;
        for (std::int32_t count = 0; count < 2 * c.period; ++count) {
            s.SampleCount = count;
            // An open square is never 0, so 0 can only mean a closed gate.
            const bool sounds = nextsample(s, false, Square) != 0;
            EXPECT_EQ(sounds, count % c.period < c.period / 2) << count;
            open += sounds;
        }
        // Holds for even periods only: with 4411, two halves of 2205 would give 4410.
        EXPECT_EQ(open, c.period); // half of each of the two periods
    }
}

TEST(PulseGate, DutyOutsideTheRange) {
    EngineState s = toneAt(0);
    s.PulsesPerSec = 10;
    for (float duty : {0.0f, -0.5f}) {
        s.DutyFraction = duty;
        s.SampleCount = 0;
        EXPECT_EQ(nextsample(s, false, Square), 0) << duty;
    }
    s.DutyFraction = 1.5f;
    // First sample, middle and last sample of the 4410-sample period.
    for (std::int32_t count : {0, 2205, 4409}) {
        s.SampleCount = count;
        EXPECT_EQ(nextsample(s, false, Square), 32767);
    }
}

TEST(PulseGate, RatesAboveFsNeverDivideByZero) {
    // The pulse period is at least one sample: a rate above Fs sounds continuously.
    EngineState s = toneAt(0);
    s.DutyFraction = 0.5f;
    for (std::int32_t pulses : {44101, 1000000, 2147483647}) {
        s.PulsesPerSec = pulses;
        for (std::int32_t count : {0, 1, 12345, 2147483647}) {
            s.SampleCount = count;
            EXPECT_EQ(nextsample(s, false, Square), 32767) << pulses << " " << count;
        }
    }
    // Negative rates (a text such as "-3" with the box unchecked) keep the gate closed, without
    // overflow even where the period is -1 and the count is the lowest int32.
    for (std::int32_t pulses : {-3, -44100, -44101, -2147483647 - 1}) {
        s.PulsesPerSec = pulses;
        // 44100 / -44101 truncates to 0 just as for +44101, yet here silence is expected, so the
        // sign of the rate must count.
        for (std::int32_t count : {0, 7, -2147483647 - 1}) {
            s.SampleCount = count;
            EXPECT_EQ(nextsample(s, false, Square), 0) << pulses << " " << count;
        }
    }
}

TEST(PulseGate, SixteenBitGapKeepsPhaseRunning) {
    EngineState s = toneAt(1000);
    s.PulsesPerSec = 10;
    s.DutyFraction = 0.5f;
    // 3000 is past the open half of 2205 samples and below the period of 4410.
    s.SampleCount = 3000; // inside the gap
    const double phase = s.Phase;
    EXPECT_EQ(nextsample(s, false, Sine), 0);
    EXPECT_EQ(s.Phase, phase + s.PhaseInc);
}

TEST(Runaway, NonFiniteValuesGiveSilenceNotUndefinedBehaviour) {
    EngineState s = toneAt(1000);
    s.PhaseInc = 1e308;
    s.SweepFactor = 1e30f;
    for (int n = 0; n < 4; ++n) {
        for (int wave : {Sine, Square, Triangle}) {
            // The sine of an infinite phase is NaN, and converting NaN to an integer is undefined
            // in C++.
            const std::int32_t v = nextsample(s, true, wave);
            EXPECT_LE(std::abs(v), 32767);
        }
    }
    EXPECT_TRUE(std::isfinite(s.PhaseInc)); // the store saturates

    // A sweep factor of NaN (0 / 0 in a one-sample log sweep between equal ratios) must not reach an
    // integer conversion.
    s = toneAt(1000);
    s.SweepFactor = std::nanf("");
    // This call lets the NaN spread into the state, so its own result is not checked; the next
    // ones must be 0.
    nextsample(s, true, Sine);
    EXPECT_EQ(nextsample(s, true, Sine), 0);
    EXPECT_EQ(nextsample(s, true, Triangle), 0);
}

} // namespace
} // namespace tovin
