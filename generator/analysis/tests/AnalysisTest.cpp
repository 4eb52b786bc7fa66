// The analysis on known signals: a sine's spectrum, levels, PCM reading and the scope trigger.
#include "AxisLabels.h"
#include "ScopeTrigger.h"
#include "SignalLevels.h"
#include "Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tovin {
namespace {

// Each sample's phase is computed from its index, so rounding does not build up along the signal
// as it would with a running sum.
std::vector<float> sine(double frequency, double rate, int count, double amplitude = 1.0, double phase = 0) {
    std::vector<float> s(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        s[static_cast<std::size_t>(i)] =
            static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate + phase));
    return s;
}

TEST(Spectrum, ASinePeaksAtItsFrequencyAndLevel) {
    const struct {
        int rate;
        double frequency;
        double levelDb;
        double tolerance; // off a bin's centre the Hann window reads up to 1.42 dB low
    } cases[] = {
        {48000, 48000.0 / 4096 * 85, 0.0, 0.01}, // on a bin: exactly full scale
        {48000, 1000.0, 0.0, 1.45},
        {48000, 1000.0, -20.0, 1.45},
        {22050, 440.0, -6.0, 1.45},
        {96000, 15000.0, -40.0, 1.45},
        {11025, 50.0, 0.0, 1.45},
    };
    // The Kaiser window reads at most 0.63 dB low between two bins.
    for (const SpectrumWindow window : {SpectrumWindow::Hann, SpectrumWindow::Kaiser16})
        for (auto c : cases) {
            if (window == SpectrumWindow::Kaiser16)
                c.tolerance = std::min(c.tolerance, 0.64);
            Spectrum spectrum(Spectrum::sizeFor(c.rate), window);
            const std::vector<double>& levels =
                spectrum.analyse(sine(c.frequency, c.rate, spectrum.size(), std::pow(10.0, c.levelDb / 20)));
            const auto peak = std::max_element(levels.begin(), levels.end()) - levels.begin();
            const double binWidth = static_cast<double>(c.rate) / spectrum.size();
            EXPECT_LE(std::fabs(spectrum.binFrequency(static_cast<int>(peak), c.rate) - c.frequency),
                      binWidth / 2 + 1e-9)
                << c.frequency << " Hz at " << c.rate;
            EXPECT_LE(levels[static_cast<std::size_t>(peak)], c.levelDb + 0.01) << c.frequency << " Hz";
            EXPECT_GE(levels[static_cast<std::size_t>(peak)], c.levelDb - c.tolerance)
                << c.frequency << " Hz";
            // Far from the tone the window keeps the spectrum low.
            const auto far = static_cast<std::size_t>(std::min<long>(levels.size() - 1, peak * 4 + 40));
            EXPECT_LT(levels[far], c.levelDb - 60) << c.frequency << " Hz";
        }
}

TEST(Spectrum, TheLogAxisPutsTheToneInItsCell) {
    const int rate = 48000;
    Spectrum spectrum(Spectrum::sizeFor(rate));
    const LogFrequencyAxis axis(rate);
    EXPECT_DOUBLE_EQ(axis.position(10.0), 0.0);
    EXPECT_DOUBLE_EQ(axis.position(24000.0), 1.0);
    EXPECT_NEAR(axis.frequency(axis.position(1234.5)), 1234.5, 1e-6);
    for (const double f : {30.0, 440.0, 1000.0, 12000.0}) {
        const std::vector<double> cells =
            axis.cells(spectrum.analyse(sine(f, rate, spectrum.size())), spectrum.size(), 200);
        const auto loudest = std::max_element(cells.begin(), cells.end()) - cells.begin();
        // 1000 Hz has position 0.592 and is expected at cell 118.3. At 30 Hz the expected cell is
        // 28.2, but the nearest bin, 35.2 Hz, lies at 32.3, which is why low tones get a wider
        // tolerance.
        const double expected = axis.position(f) * 200;
        // Low tones spread over the cells their bins cover.
        EXPECT_NEAR(static_cast<double>(loudest), expected, f < 100 ? 12 : 2) << f << " Hz";
        EXPECT_GT(cells[static_cast<std::size_t>(loudest)], -1.5) << f << " Hz";
    }
}

TEST(Levels, KnownSignals) {
    // Half periods of 24 samples at a constant magnitude make the RMS equal to the peak, both 20
    // log10(0.5) = -6.02 dB.
    std::vector<float> square(4800);
    for (std::size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 24) % 2 ? -0.5f : 0.5f;
    const struct {
        const char* name;
        std::vector<float> samples;
        double peak, rms;
    } cases[] = {
        {"full-scale sine", sine(1000, 48000, 4800), 0.0, -3.0103},
        {"sine at -20 dB", sine(1000, 48000, 4800, 0.1), -20.0, -23.0103},
        {"square at half scale", square, -6.0206, -6.0206},
        {"silence", std::vector<float>(100, 0.0f), kSilenceDb, kSilenceDb},
    };
    // The sines span 100 whole periods of 48 samples, so their RMS is the peak divided by the
    // square root of 2, 3.01 dB lower, and a sample falls right on the crest.
    for (const auto& c : cases) {
        const SignalLevels levels = measureLevels(c.samples);
        EXPECT_NEAR(levels.peakDb, c.peak, 0.01) << c.name;
        EXPECT_NEAR(levels.rmsDb, c.rms, 0.01) << c.name;
    }
    // An empty block has no samples to average and must still report the silence level.
    EXPECT_EQ(measureLevels({}).rmsDb, kSilenceDb);
}

// The meter's readouts: a tenth of a dB, a decimal comma, and no "-0,0" for full scale.
TEST(Levels, AsTheMeterWritesThem) {
    const struct {
        double db;
        const char* text;
    } cases[] = {
        {20 * std::log10(32767.0 / 32768), "0,0"}, // full scale at 16 bits
        {-0.04, "0,0"},
        {0.0, "0,0"},
        {-0.05, "-0,1"},
        {-3.0103, "-3,0"},
        {-59.96, "-60,0"},
        {-120.0, "-120,0"},
        {kSilenceDb, "-∞"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decibelText(c.db), QString::fromUtf8(c.text)) << c.db;
}

TEST(ScopeTrigger, FindsTheLastRisingCrossingBeforeTheStart) {
    // 997 Hz: no whole number of samples per period.
    const std::vector<float> tone = sine(997, 48000, 4800, 0.8, 1.0);
    // About 48.14 samples, so the crossings fall between samples and have to be interpolated. The
    // search reach of 480 samples holds nearly ten periods.
    const double period = 48000.0 / 997;
    for (const double latest : {1000.0, 1234.5, 3000.0}) {
        const std::optional<double> at = risingZeroCrossing(tone, latest, 4800 / 10);
        ASSERT_TRUE(at.has_value()) << latest;
        EXPECT_LE(*at, latest);
        // Together with the upper limit this leaves room for just one rising crossing, so an
        // earlier one would fail.
        EXPECT_GT(*at, latest - period);
        EXPECT_NEAR(sampleAt(tone, *at), 0.0, 0.01);
        EXPECT_GT(sampleAt(tone, *at + 2), sampleAt(tone, *at));
        // The crossing lies on the tone's own phase: a whole number of periods from its first.
        const double firstCrossing = (2 * std::numbers::pi - 1.0) / (2 * std::numbers::pi) * period;
        // The tone starts at phase 1.0, already above zero, and first rises through zero when the
        // phase reaches 2 pi, at about sample 40.5. Later crossings follow at whole periods from
        // there.
        const double periods = (*at - firstCrossing) / period;
        EXPECT_NEAR(periods, std::round(periods), 0.01) << latest;
    }
    // A missing period becomes 0 and fails the comparison.
    EXPECT_NEAR(crossingPeriod(tone).value_or(0), period, 0.01);

    // A signal that never crosses zero: the picture runs free.
    const std::vector<float> offset(4800, 0.3f);
    EXPECT_FALSE(risingZeroCrossing(offset, 2000, 400).has_value());
    EXPECT_FALSE(crossingPeriod(offset).has_value());
    // Only falling crossings within reach: none.
    const std::vector<float> falling{0.5f, 0.2f, -0.2f, -0.5f, -0.6f};
    // The one sign change runs from 0.2 down to -0.2, which must not count as a trigger.
    EXPECT_FALSE(risingZeroCrossing(falling, 4, 4).has_value());
}

} // namespace
} // namespace tovin
