// The level readouts against what the fill really plays: every row is rendered through the engine
// and its samples measured, so a readout that drifts from the fill (a changed harmonic weight, the
// offset) fails here.
#include "LevelReadout.h"

#include "EngineState.h"
#include "MemoryToneFields.h"
#include "SampleSynth.h"
#include "ToneLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tovin {
namespace {

struct QuietContext : ToneContext {
    void setWaveDevice(int) override {}
    bool outputActive() const override { return false; }
    void stopsignal() override {}
    bool freqSliderChecked() const override { return false; }
    void setSliderPosition(int) override {}
    void showError(const std::string& message) override { ADD_FAILURE() << message; }
};

struct Row {
    int level;
    int wave;
    bool offset;
    bool bandLimited;
    std::string bandwidth;
    std::string frequency; // a sweep from here to `finalFrequency` when that is set
    std::string finalFrequency = {};
};

struct Measured {
    double peakDb;
    double rmsDb;
};

// One period of the tone (a second) as the fill gives it at 16 bits, measured as the signal view measures.
Measured render(const Row& r) {
    EngineState state;
    MemoryToneFields fields;
    QuietContext context;
    ToneLogic logic(state, fields, context);
    fields.bind(&logic);
    fields.setBandwidthText(r.bandwidth);
    fields.setWaveFormIndex(r.wave);
    fields.setChecked(ToneCheck::chkPositiveOffset, r.offset);
    SignalOptions options;
    options.bandLimited = r.bandLimited;
    fields.setSignalOptions(options);
    fields.setActivePage(r.finalFrequency.empty() ? TonePage::Constant : TonePage::Sweep);
    fields.setText(ToneText::fEdit, r.frequency);
    fields.setText(ToneText::fInit, r.frequency);
    fields.setText(ToneText::fFinal, r.finalFrequency.empty() ? "10000" : r.finalFrequency);
    fields.setChecked(ToneCheck::chkLoop, false);
    fields.setText(ToneText::Duration, "1");
    fields.setText(ToneText::Amplitude, std::to_string(r.level));
    logic.fEditExit();
    beginTone(state, 4);
    std::vector<std::uint8_t> buffer(16384);
    double peak = 0.0, sumSquares = 0.0;
    std::size_t count = 0;
    for (bool more = true; more;) {
        int size = static_cast<int>(buffer.size());
        more = AudioOut1FillBuffer(state, fields, SampleEncoding::Signed16, buffer.data(), size);
        // The last buffer goes on past the period: only the period's samples are the tone.
        for (int i = 0; i + 1 < size && count < static_cast<std::size_t>(state.ToneSamples); i += 2) {
            const double s = static_cast<std::int16_t>(buffer[i] | (buffer[i + 1] << 8)) / 32767.0;
            peak = std::max(peak, std::fabs(s));
            sumSquares += s * s;
            ++count;
        }
    }
    return {20.0 * std::log10(peak), 10.0 * std::log10(sumSquares / static_cast<double>(count))};
}

LevelValues readout(const Row& r) {
    MemoryToneFields fields;
    fields.setBandwidthText(r.bandwidth);
    fields.setWaveFormIndex(r.wave);
    fields.setChecked(ToneCheck::chkPositiveOffset, r.offset);
    SignalOptions options;
    options.bandLimited = r.bandLimited;
    fields.setSignalOptions(options);
    fields.setActivePage(r.finalFrequency.empty() ? TonePage::Constant : TonePage::Sweep);
    fields.setText(ToneText::fEdit, r.frequency);
    fields.setText(ToneText::fInit, r.frequency);
    fields.setText(ToneText::fFinal, r.finalFrequency.empty() ? "10000" : r.finalFrequency);
    const std::int32_t fs = FsFromBandwidth(r.bandwidth);
    return levelValues(*levelOfText(std::to_string(r.level)), toneShapeOf(fields, fs));
}

TEST(LevelReadout, TheTextsOfTheSetLevel) {
    const struct {
        Row row;
        const char* peak;
        const char* rms;
    } cases[] = {
        {{80, 0, false, false, "11025", "1000"}, "-20,0 dBFS", "RMS -23,0 dBFS"},
        {{100, 0, false, false, "11025", "1000"}, "0,0 dBFS", "RMS -3,0 dBFS"},
        {{0, 0, false, false, "11025", "1000"}, "-100,0 dBFS", "RMS -103,0 dBFS"},
        {{80, 1, false, false, "11025", "1000"}, "-20,0 dBFS", "RMS -20,0 dBFS"},
        {{80, 2, false, false, "11025", "1000"}, "-20,0 dBFS", "RMS -24,8 dBFS"},
        // The offset lifts every sample by half of full scale, and halves the wave.
        {{80, 0, true, false, "11025", "1000"}, "-5,2 dBFS", "RMS -6,0 dBFS"},
        // The band-limited square: its fundamental is the set level, its flat parts near pi/4.
        {{80, 1, false, true, "22050", "1000"}, "-20,7 dBFS", "RMS -22,2 dBFS"},
        // Near half the sample rate only the fundamental is left: a sine.
        {{80, 1, false, true, "11025", "4000"}, "-20,0 dBFS", "RMS -23,0 dBFS"},
    };
    for (const auto& c : cases) {
        const LevelValues v = readout(c.row);
        EXPECT_EQ(peakText(v), c.peak) << c.row.level << " wave " << c.row.wave;
        EXPECT_EQ(rmsText(v), c.rms) << c.row.level << " wave " << c.row.wave;
    }
}

TEST(LevelReadout, MatchesTheSamplesTheFillPlays) {
    const Row rows[] = {
        {80, 0, false, false, "11025", "1000"},
        {100, 0, false, false, "22050", "440"},
        {80, 1, false, false, "11025", "1000"},
        {80, 2, false, false, "11025", "1000"},
        {60, 0, true, false, "11025", "1000"},
        {90, 1, true, false, "11025", "1000"},
        {80, 1, false, true, "22050", "1000"},
        {80, 1, false, true, "22050", "97.3"},
        {80, 1, false, true, "24000", "7000"},
        {80, 2, false, true, "22050", "1000"},
        {80, 2, false, true, "11025", "4000"},
        {85, 1, true, true, "22050", "500"},
        {100, 1, false, true, "48000", "31"},
        // A sweep reads at its lowest end, where a band-limited shape is loudest; a plain shape
        // reads the same all along it.
        {80, 2, false, false, "11025", "200", "2000"},
        // The sawtooth, plain and summed from every harmonic.
        {80, 8, false, false, "11025", "1000"},
        {80, 8, false, true, "22050", "1000"},
        {80, 8, false, true, "22050", "97.3"},
        {100, 8, false, true, "48000", "31"},
        {80, 8, false, true, "11025", "4000"},
    };
    for (const Row& r : rows) {
        const LevelValues v = readout(r);
        const Measured m = render(r);
        const std::string what = "level " + std::to_string(r.level) + " wave " + std::to_string(r.wave) +
                                 (r.offset ? " offset" : "") + (r.bandLimited ? " band-limited" : "") +
                                 " at " + r.frequency + " Hz, bandwidth " + r.bandwidth;
        EXPECT_NEAR(v.peakDbfs, m.peakDb, 0.1) << what;
        EXPECT_NEAR(v.rmsDbfs, m.rmsDb, 0.05) << what;
    }
}

TEST(LevelReadout, TheAcPartLeavesTheOffsetOut) {
    ToneShape plain{0, false, false, 22050, 1000.0};
    ToneShape lifted = plain;
    lifted.positiveOffset = true;
    EXPECT_NEAR(levelValues(80, plain).acRmsDbfs, -23.01, 0.01);
    // Halved: 6 dB less of what a meter behind the output sees.
    EXPECT_NEAR(levelValues(80, lifted).acRmsDbfs, -29.03, 0.01);
}

TEST(LevelReadout, OnlyTheWholeNumbersTheHandlerTakes) {
    EXPECT_EQ(levelOfText("80"), 80);
    EXPECT_EQ(levelOfText("0"), 0);
    EXPECT_EQ(levelOfText("100"), 100);
    EXPECT_EQ(levelOfText(""), std::nullopt);
    EXPECT_EQ(levelOfText("50.5"), std::nullopt);
    EXPECT_EQ(levelOfText("-"), std::nullopt);
    EXPECT_EQ(levelOfText("150"), std::nullopt);
    EXPECT_EQ(decibelText(-0.01), "0,0");
    EXPECT_EQ(decibelText(-std::numeric_limits<double>::infinity()), "-\u221e");
}

} // namespace
} // namespace tovin
