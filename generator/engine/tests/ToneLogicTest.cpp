/*
 * Checks how a recompute turns the texts and marks of the tone fields into the numbers of
 * EngineState. It takes device, sample rate, pulses, duty and offset first, then validates the
 * frequencies, and derives the period, ratios and sweep constants if they pass. The tests compare
 * the state before and after, and watch side effects through logs of devices, stops, slider
 * positions and errors. Edits to bound fields can run handlers themselves, so their order matters.
 */
#include "EngineFixture.h"
#include "SampleSynth.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace tovin::test {
namespace {

constexpr long double kTwoPi = 2.0L * std::numbers::pi_v<long double>;

using Recompute = EngineTest;

TEST_F(Recompute, DerivesAConstantToneFromTheDefaults) {
    devices.clear();
    recompute();
    EXPECT_EQ(state.Fs, 22050);
    EXPECT_EQ(state.ToneSamples, 3 * 22050);
    EXPECT_EQ(state.StartRatio, static_cast<float>(1000.0L / 22050));
    // The constant page takes both ratios from fEdit; the final sweep frequency plays no part,
    // though its field holds 10000.
    EXPECT_EQ(state.FinalRatio, state.StartRatio);
    EXPECT_EQ(state.PhaseInc, static_cast<double>(state.StartRatio * kTwoPi));
    EXPECT_EQ(state.SweepFactor, 1.0f);
    EXPECT_EQ(state.SweepAddend, 0.0f);
    EXPECT_EQ(state.PulsesPerSec, 0);
    EXPECT_EQ(state.DutyFraction, 0.5f);
    EXPECT_FALSE(state.PositiveOffsetOn);
    EXPECT_EQ(devices, std::vector<int>{-1}); // item 0 is the default device, -1
    EXPECT_TRUE(errors.empty());
}

// An empty field comes back with its own default, unlike the common "1000" used while typing.
// Readable text, with comma or point, is left as written.
TEST_F(Recompute, RepairsUnreadableFrequenciesOnLeaving) {
    const struct {
        ToneText field;
        std::string text;
        std::string repaired;
    } cases[] = {
        {ToneText::fEdit, "", "1000"},   {ToneText::fInit, "", "100"},    {ToneText::fFinal, "", "10000"},
        {ToneText::fEdit, "1,5", "1,5"}, {ToneText::fInit, "1.5", "1.5"},
    };
    for (const auto& c : cases) {
        fields.setText(c.field, c.text);
        recompute();
        EXPECT_EQ(fields.text(c.field), c.repaired) << c.text;
        // New fields keep one row's text from leaking into the next; they must be bound again
        // before their handlers can run.
        fields = MemoryToneFields();
        fields.bind(&logic);
    }
    // Two decimal marks are unreadable, also when typed: the text-changed guard repairs it at once.
    fields.setText(ToneText::fEdit, "1.000,5");
    EXPECT_EQ(fields.text(ToneText::fEdit), "1000");
}

TEST_F(Recompute, ReadsCommaOrPointFrequency) {
    fields.setText(ToneText::fEdit, "1,5");
    recompute();
    EXPECT_EQ(state.StartRatio, static_cast<float>(1.5L / 22050));
}

TEST_F(Recompute, TypingKeepsFrequencyFieldsReadable) {
    // While typing, every frequency field falls back to "1000"; an empty field waits for leaving.
    for (ToneText field : {ToneText::fEdit, ToneText::fInit, ToneText::fFinal}) {
        fields.setText(field, "");
        EXPECT_EQ(fields.text(field), "");
        fields.setText(field, "x");
        EXPECT_EQ(fields.text(field), "1000");
        // An unfinished decimal must be left alone, or nobody could type "12,5" past the comma.
        fields.setText(field, "12,");
        EXPECT_EQ(fields.text(field), "12,");
    }
}

// Both limits are exclusive: a frequency must lie above 0 and below the bandwidth, which is half
// the rate. At 5512.5 the rate is 11025, so 5512 passes and 5512.5 does not.
TEST_F(Recompute, ValidatesAgainstHalfTheSampleRate) {
    const struct {
        std::string bandwidth;
        ToneText field;
        std::string text;
        bool accepted;
    } cases[] = {
        {"22050", ToneText::fEdit, "22049.9", true},  {"22050", ToneText::fEdit, "22050", false},
        {"5512.5", ToneText::fEdit, "5512", true},    {"5512.5", ToneText::fEdit, "5512.5", false},
        {"48000", ToneText::fEdit, "47999", true},    {"11025", ToneText::fEdit, "0", false},
        {"11025", ToneText::fEdit, "-1", false},      {"11025", ToneText::fInit, "11025", false},
        {"11025", ToneText::fFinal, "0", false}, // a sweep field blocks on the constant page too
        {"11025", ToneText::fFinal, "11024.5", true}, {"5512.5", ToneText::fFinal, "5513", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bandwidth + " " + c.text);
        MemoryToneFields f;
        EngineState s;
        RecordingContext context;
        ToneLogic l(s, f, context);
        f.bind(&l);
        // The default final frequency of 10000 would fail at bandwidth 5512.5 and reject those
        // rows whatever the tested field held.
        f.setText(ToneText::fFinal, "5000"); // playable at every bandwidth
        l.fEditExit();                       // derived values of a good recompute at 22050 samples per second
        const EngineState before = s;
        f.setBandwidthText(c.bandwidth);
        f.setText(c.field, c.text);
        // Two seconds differ from the earlier 3 x 22050 = 66150 samples at every rate listed, for
        // example 2 x 11025 = 22050, so a changed period proves acceptance.
        f.setText(ToneText::Duration, "2");
        l.fEditExit();
        // The rate changes even in rejected rows, since it is stored before validation.
        EXPECT_EQ(s.Fs, std::lround(2 * std::stod(c.bandwidth)));
        EXPECT_EQ(s.ToneSamples != before.ToneSamples, c.accepted);
        EXPECT_EQ(s.StartRatio != before.StartRatio, c.accepted && c.field == ToneText::fEdit);
    }
}

TEST_F(Recompute, FailedValidationKeepsDerivedValuesButAppliesEarlierSteps) {
    fields.setActivePage(TonePage::Sweep);
    recompute();
    const EngineState good = state;

    fields.setBandwidthText("5512.5");
    // 6000 is not below 5512.5, so the recomputes from here on are rejected, including the one the
    // offset mark starts.
    fields.setText(ToneText::fFinal, "6000");
    // If accepted, this would give 9 x 11025 = 99225 samples; the 66150 of the good recompute must
    // remain.
    fields.setText(ToneText::Duration, "9");
    fields.setText(ToneText::DutyCycle, "25");
    fields.setChecked(ToneCheck::chkPositiveOffset, true); // itself runs a recompute
    fields.setText(ToneText::Pulses, "4");
    fields.setChecked(ToneCheck::Logarithmic, false);
    recompute();

    // Device, Fs, pulses, duty and offset are taken ...
    EXPECT_EQ(state.Fs, 11025);
    EXPECT_EQ(state.PulsesPerSec, 4);
    EXPECT_EQ(state.DutyFraction, 0.25f);
    EXPECT_TRUE(state.PositiveOffsetOn);
    // ... the period, ratios and sweep constants of the last good recompute stay.
    EXPECT_EQ(state.ToneSamples, good.ToneSamples);
    EXPECT_EQ(state.StartRatio, good.StartRatio);
    EXPECT_EQ(state.FinalRatio, good.FinalRatio);
    EXPECT_EQ(state.PhaseInc, good.PhaseInc);
    EXPECT_EQ(state.SweepFactor, good.SweepFactor);
    EXPECT_EQ(state.SweepAddend, good.SweepAddend);
    EXPECT_TRUE(errors.empty()); // no message
}

TEST_F(Recompute, FailedValidationStopsOnlyARunningOutput) {
    fields.setText(ToneText::fEdit, "20000");
    outputActive = false;
    recompute();
    EXPECT_EQ(stops, 0);
    outputActive = true;
    recompute();
    EXPECT_EQ(stops, 1);
    fields.setText(ToneText::fEdit, "1000");
    recompute();
    // A recompute that passes lets the running output go on, so the count stays.
    EXPECT_EQ(stops, 1);
}

TEST_F(Recompute, UnreadableBandwidthIsReportedAndEndsTheRecompute) {
    fields.setBandwidthText("");
    fields.setText(ToneText::Pulses, "5");
    fields.setChecked(ToneCheck::chkLoop, false); // a click runs the recompute as an event
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "'' is not a valid floating point value");
    EXPECT_EQ(state.PulsesPerSec, 0); // steps after the bandwidth did not run
    // Called directly, outside an event, the conversion error reaches the caller instead of the
    // error list.
    EXPECT_THROW(logic.fEditExit(), ConversionError);
}

TEST_F(Recompute, MovesTheFrequencySliderOnlyWhenShown) {
    recompute();
    EXPECT_TRUE(sliderPositions.empty());
    sliderShown = true;
    fields.setText(ToneText::fEdit, "2000");
    recompute();
    // A single entry: setting the text moves nothing, and the recompute moves the slider once. A
    // tenth of the frequency would sit 1000 lower.
    EXPECT_EQ(sliderPositions, std::vector<int>{3000}); // Round(1000 x log10(2000 / 2))
}

TEST_F(Recompute, DerivesTheDeviceFromTheListIndex) {
    devices.clear();
    fields.setWaveDeviceIndex(3);
    recompute();
    EXPECT_EQ(devices, std::vector<int>{2});
}

TEST_F(Recompute, HugeFieldTextsSaturateInsteadOfOverflowing) {
    const struct {
        std::string duration;
        std::int32_t samples;
    } cases[] = {
        {"99999999999999", std::numeric_limits<std::int32_t>::max()},
        {"100000", std::numeric_limits<std::int32_t>::max()}, // 100000 x 22050 > 2^31 - 1
        {"97391", 97391 * 22050},
        {"-99999999999999", std::numeric_limits<std::int32_t>::min()},
        {"0", 0},
    };
    // 97391 is the last whole number of seconds that fits: 97391 x 22050 = 2147471550, and one
    // more second passes 2147483647. Zero and negative durations are kept, not rejected.
    for (const auto& c : cases) {
        fields.setText(ToneText::Duration, c.duration);
        recompute();
        EXPECT_EQ(state.ToneSamples, c.samples) << c.duration;
    }
    fields.setText(ToneText::Pulses, "99999999999999");
    fields.setText(ToneText::DutyCycle, "1e99999");
    recompute();
    EXPECT_EQ(state.PulsesPerSec, std::numeric_limits<std::int32_t>::max());
    // 1e99999 is beyond the range of long double too; the test asks for a finite fraction, not a
    // given value.
    EXPECT_TRUE(std::isfinite(state.DutyFraction));
}

} // namespace
} // namespace tovin::test
