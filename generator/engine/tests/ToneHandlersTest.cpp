/*
 * Drives the tone logic through in-memory fields and checks the texts, marks and engine state it
 * leaves behind. While the fields are bound to the logic, a new level text or a click on the pulse
 * mark runs its handler at once, and that handler may rewrite the text it was given. The other
 * tests change fields first and then call recompute(), which derives the engine's ratios, step and
 * sweep values from them. The sweep tests then step nextsample over that state, which it advances
 * from sample to sample.
 */
#include "EngineFixture.h"
#include "SampleSynth.h"

#include <cmath>
#include <numbers>

namespace tovin::test {
namespace {

// Kept in long double because the sweep tests compare PhaseInc for exact equality, so the product
// may be rounded to double only once, at the end.
constexpr long double kTwoPi = 2.0L * std::numbers::pi_v<long double>;

// Tone fields that log every text read, to see where a nested recompute ran.
class LoggingFields : public MemoryToneFields {
public:
    std::string text(ToneText field) const override {
        reads.push_back(field);
        return MemoryToneFields::text(field);
    }
    // Mutable because text() is const and still has to log.
    mutable std::vector<ToneText> reads;
};

using PulseSwitch = EngineTest;

TEST_F(PulseSwitch, RecomputeSetsTheMarkFromThePulseRate) {
    fields.setText(ToneText::Pulses, "5");
    recompute();
    EXPECT_TRUE(fields.isChecked(ToneCheck::PulsedOn));
    EXPECT_TRUE(fields.pulseControlsEnabled());
    // The click handler writes 1 only over a "0", so setting the mark leaves the 5 alone.
    EXPECT_EQ(fields.text(ToneText::Pulses), "5");
    EXPECT_EQ(state.PulsesPerSec, 5);

    fields.setText(ToneText::Pulses, "0");
    recompute();
    EXPECT_FALSE(fields.isChecked(ToneCheck::PulsedOn));
    EXPECT_FALSE(fields.pulseControlsEnabled());
    EXPECT_EQ(state.PulsesPerSec, 0);
}

TEST_F(PulseSwitch, CheckingWithZeroPulsesSetsOne) {
    fields.setChecked(ToneCheck::PulsedOn, true);
    EXPECT_EQ(fields.text(ToneText::Pulses), "1");
    EXPECT_TRUE(fields.pulseControlsEnabled());
    EXPECT_EQ(state.PulsesPerSec, 1);

    // A rate other than 0 comes first, so that unchecking has something to clear.
    fields.setText(ToneText::Pulses, "12");
    fields.setChecked(ToneCheck::PulsedOn, false);
    EXPECT_EQ(fields.text(ToneText::Pulses), "0");
    EXPECT_FALSE(fields.pulseControlsEnabled());
    EXPECT_EQ(state.PulsesPerSec, 0);
}

TEST_F(PulseSwitch, NegativeRateClearsTheMarkAndTheText) {
    // The mark has to be on beforehand: its change to off is what runs the click handler and
    // replaces the "-3".
    fields.setChecked(ToneCheck::PulsedOn, true);
    fields.setText(ToneText::Pulses, "-3");
    recompute();
    EXPECT_FALSE(fields.isChecked(ToneCheck::PulsedOn));
    EXPECT_EQ(fields.text(ToneText::Pulses), "0");
    EXPECT_EQ(state.PulsesPerSec, 0); // the nested recompute read the repaired text
}

TEST(PulseSwitchOrder, NestedRecomputeRunsBeforeTheOuterOneContinues) {
    EngineState state;
    LoggingFields fields;
    RecordingContext context; // each recompute sets the wave device once
    ToneLogic logic(state, fields, context);
    fields.bind(&logic);
    fields.setText(ToneText::Pulses, "5");
    // Drops whatever the setup read, so the log holds the exit alone.
    fields.reads.clear();

    logic.fEditExit();

    EXPECT_EQ(context.devices.size(), 2u);
    using T = ToneText;
    const std::vector<ToneText> recomputeReads = {T::fEdit, T::fInit, T::fFinal, T::Pulses,  T::DutyCycle,
                                                  T::fEdit, T::fInit, T::fFinal, T::Duration};
    // The outer recompute gets as far as Pulses, its fourth read, and sets the mark. The click
    // handler and a whole nested recompute then run before the outer one goes on at DutyCycle: 4 +
    // 1 + 9 + 5 = 19 reads.
    std::vector<ToneText> expected = {T::fEdit, T::fInit, T::fFinal, T::Pulses};
    expected.push_back(T::Pulses); // PulsedOnClick looks for "0"
    expected.insert(expected.end(), recomputeReads.begin(), recomputeReads.end());
    expected.insert(expected.end(), recomputeReads.begin() + 4, recomputeReads.end());
    EXPECT_EQ(fields.reads, expected);
}

using Level = EngineTest;

// The factor is 10^((level - 100) / 20): 80 gives 10^-1, 94 gives 10^-0.3, and 0 gives 10^-5
// rather than zero. A text without any number counts as 100.
TEST_F(Level, KeepsTheTextInRangeAndDerivesTheFactor) {
    const struct {
        std::string typed;
        std::string shown;
        float factor;
    } cases[] = {
        {"150", "100", 1.0f}, {"-3", "0", 0.00001f}, {"-", "100", 1.0f},
        {"", "100", 1.0f},    {"abc", "100", 1.0f},  {"0", "0", 0.00001f},
        {"80", "80", 0.1f},   {"100", "100", 1.0f},  {"94", "94", static_cast<float>(std::pow(10.0L, -0.3L))},
    };
    for (const auto& c : cases) {
        // Starting from 50 makes each case a real change, and no case expects the factor of 50.
        fields.setText(ToneText::Amplitude, "50");
        fields.setText(ToneText::Amplitude, c.typed);
        EXPECT_EQ(fields.text(ToneText::Amplitude), c.shown) << "'" << c.typed << "'";
        EXPECT_EQ(state.AmpFactor, c.factor) << "'" << c.typed << "'";
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Level, FractionalLevelIsAConversionErrorAndKeepsTheFactor) {
    fields.setText(ToneText::Amplitude, "80");
    fields.setText(ToneText::Amplitude, "50.5");
    ASSERT_EQ(errors, std::vector<std::string>{"'50.5' is not a valid integer value"});
    EXPECT_EQ(state.AmpFactor, 0.1f);
    EXPECT_EQ(fields.text(ToneText::Amplitude), "50.5");

    // Leaving the field makes a whole number of it, which runs the level handler again.
    logic.AmplitudeExit();
    EXPECT_EQ(fields.text(ToneText::Amplitude), "50");
    EXPECT_EQ(state.AmpFactor, static_cast<float>(std::pow(10.0L, -2.5L)));
}

// Unlike the handler that runs on typing, the exit turns "abc" into 0, not 100. It keeps leading
// digits, and a number too large for 32 bits still ends at 100.
TEST_F(Level, LeavingClampsToZeroToHundred) {
    // Written without the handlers, as a script or preset could leave them before the exit runs.
    const struct {
        std::string text;
        std::string after;
    } cases[] = {{"250", "100"}, {"-7", "0"}, {"12x", "12"}, {"abc", "0"}, {"99999999999999", "100"}};
    for (const auto& c : cases) {
        // Unbound, so the level handler cannot repair the text before the exit sees it.
        fields.bind(nullptr);
        fields.setText(ToneText::Amplitude, c.text);
        fields.bind(&logic);
        logic.AmplitudeExit();
        EXPECT_EQ(fields.text(ToneText::Amplitude), c.after) << c.text;
    }
}

TEST_F(EngineTest, SignalTypePageChangeIsAllowedAndEnablesSweepFields) {
    // Disabled first, so that only the page change can have enabled them.
    fields.setSweepControlsEnabled(false);
    EXPECT_TRUE(logic.SignalTypeChanging());
    EXPECT_TRUE(fields.sweepControlsEnabled());
}

// The log sweep 100 Hz -> 10000 Hz over 3 s at 22050 samples per second.
class Sweep : public EngineTest {
protected:
    void SetUp() override {
        fields.setActivePage(TonePage::Sweep);
        recompute();
    }
    // Frequency that the last sample of the period sounds at (its phase advance).
    long double lastSampleFrequency() {
        state.Phase = 0.0;
        long double inc = 0;
        for (int n = 0; n < state.ToneSamples; ++n) {
            // Read before the call, because nextsample moves PhaseInc on for the following sample.
            inc = state.PhaseInc;
            nextsample(state, true, 0);
        }
        return inc * state.Fs / kTwoPi;
    }
};

TEST_F(Sweep, LogarithmicConstants) {
    EXPECT_EQ(state.ToneSamples, 66150);
    // The 66150 samples have 66149 steps between them, so the factor is 100^(1/66149); its
    // rounding error compounds with each step.
    EXPECT_EQ(state.SweepFactor, 1.0000696f);
    EXPECT_EQ(state.SweepAddend, 0.0f);
    EXPECT_EQ(state.StartRatio, static_cast<float>(100.0L / 22050));
    EXPECT_EQ(state.FinalRatio, static_cast<float>(10000.0L / 22050));
    EXPECT_EQ(state.PhaseInc, static_cast<double>(state.StartRatio * kTwoPi));
    // The single-precision factor misses the final frequency by about 1.5 Hz.
    EXPECT_NEAR(lastSampleFrequency(), 9998.5L, 0.1L);
}

TEST_F(Sweep, LinearReachesTheFinalFrequency) {
    fields.setChecked(ToneCheck::Logarithmic, false);
    recompute();
    // With a factor of 1 the addend alone carries the sweep.
    EXPECT_EQ(state.SweepFactor, 1.0f);
    EXPECT_NE(state.SweepAddend, 0.0f);
    EXPECT_NEAR(lastSampleFrequency(), 10000.0L, 0.001L);
}

TEST_F(Sweep, DownwardSweepUsesTheSameFormulas) {
    fields.setText(ToneText::fInit, "10000");
    fields.setText(ToneText::fFinal, "100");
    recompute();
    EXPECT_LT(state.SweepFactor, 1.0f);
    EXPECT_NEAR(lastSampleFrequency(), 100.0L, 0.1L);
}

TEST_F(Sweep, RecomputeMidSweepRestartsTheSweepButNotTheCount) {
    std::vector<std::uint8_t> buffer(2 * 5000);
    int size = static_cast<int>(buffer.size());
    state.SampleCount = 0;
    ASSERT_TRUE(AudioOut1FillBuffer(state, fields, SampleEncoding::Signed16, buffer.data(), size));
    // After 5000 steps the factor has grown to about 1.0000696^5000 = 1.42, so passing 1.3 shows
    // that the sweep had moved before the recompute.
    ASSERT_GT(state.PhaseInc, state.StartRatio * kTwoPi * 1.3L);
    const double phase = state.Phase;

    recompute();
    EXPECT_EQ(state.PhaseInc, static_cast<double>(state.StartRatio * kTwoPi));
    EXPECT_EQ(state.SampleCount, 5000);
    // The phase carries over, so the wave continues without a jump although its frequency falls
    // back to the start.
    EXPECT_EQ(state.Phase, phase);
}

// The second argument of nextsample decides whether PhaseInc moves. After 1000 steps the tone is
// near 107 Hz, holds there while the argument is false, and later climbs on from that point
// instead of from 100 Hz.
TEST_F(Sweep, ConstantPageFreezesTheFrequencyReached) {
    for (int n = 0; n < 1000; ++n)
        nextsample(state, true, 0);
    const double reached = state.PhaseInc;
    for (int n = 0; n < 1000; ++n)
        nextsample(state, false, 0);
    EXPECT_EQ(state.PhaseInc, reached);
    nextsample(state, true, 0);
    EXPECT_GT(state.PhaseInc, reached);
}

} // namespace
} // namespace tovin::test
