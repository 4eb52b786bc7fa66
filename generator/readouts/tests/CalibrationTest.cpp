// The calibration arithmetic: a typed meter value, then other levels, waves, options and units.
#include "Calibration.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tovin {
namespace {

// The values stand in the order wave number, positive offset, band-limited, sample rate,
// frequency.
const ToneShape kSine{0, false, false, 22050, 1000.0};

ToneShape wave(int index, bool bandLimited = false, double frequency = 1000.0) {
    return ToneShape{index, false, bandLimited, 22050, frequency};
}

// A meter that showed `reading` in dB SPL while `level` played at 1000 Hz; without a ceiling,
// highestLevel gives no limit.
Calibration pressure(double reading, int level, std::optional<double> ceiling = std::nullopt) {
    return Calibration{MeterUnit::SoundPressure, reading, level, 1000.0, ceiling};
}

Calibration volts(double reading, int level, std::optional<double> ceiling = std::nullopt) {
    return Calibration{MeterUnit::Volts, reading, level, 1000.0, ceiling};
}

// One level step is 1 dB, so ten levels up from 80 add 10 dB to the 74 typed. The waves differ by
// their RMS against the sine's 1/sqrt 2: the square's 1 gives 20 log10(sqrt 2) = 3.0103 dB more,
// and the triangle's 1/sqrt 3 gives 1.7609 dB less.
TEST(Calibration, TheMeterValueFollowsTheRms) {
    const Calibration c = pressure(74.0, 80);
    const struct {
        int level;
        ToneShape tone;
        double expected;
    } cases[] = {
        {80, kSine, 74.0},
        {90, kSine, 84.0},
        {50, kSine, 44.0},
        // The square carries 3 dB more power than a sine of its peak, the triangle 1.76 dB less.
        {80, wave(1), 74.0 + 3.0103},
        {80, wave(2), 74.0 - 1.7609},
        // The band-limited square's fundamental equals the sine's; its harmonics add 0.9 dB.
        {80, wave(1, true),
         74.0 + 20.0 * std::log10(shapeLevels({1, true, 1000.0 / 22050}).rms * std::sqrt(2.0))},
        // The offset's constant half of full scale reaches no meter; the wave is halved.
        {80, ToneShape{0, true, false, 22050, 1000.0}, 74.0 - 6.0206},
    };
    for (const auto& k : cases)
        EXPECT_NEAR(meterValue(c, k.level, k.tone), k.expected, 0.001) << k.level << " wave " << k.tone.wave;
    // The text rounds to one decimal and writes a decimal comma; level 67 is 13 dB below 80, hence
    // 61,0.
    EXPECT_EQ(meterText(MeterUnit::SoundPressure, meterValue(c, 80, kSine)), "\u2248 74,0 dB SPL");
    EXPECT_EQ(meterText(MeterUnit::SoundPressure, meterValue(c, 67, kSine)), "\u2248 61,0 dB SPL");
}

// Volts scale by 10^(dB / 20) where sound pressure adds the dB: six levels down, 0.775 V times
// 0.501 is 0.388 V, and twenty up is ten times as much. Small voltages change to millivolts, so
// 0.00775 V at level 40 reads 7,8 mV.
TEST(Calibration, VoltsAtTheOutputAndTheirDbu) {
    const Calibration c = volts(0.775, 80);
    EXPECT_EQ(meterText(MeterUnit::Volts, meterValue(c, 80, kSine)), "0,775 V = 0,0 dBu");
    EXPECT_EQ(meterText(MeterUnit::Volts, meterValue(c, 74, kSine)), "0,388 V = -6,0 dBu");
    EXPECT_EQ(meterText(MeterUnit::Volts, meterValue(c, 100, kSine)), "7,75 V = 20,0 dBu");
    EXPECT_EQ(meterText(MeterUnit::Volts, meterValue(c, 40, kSine)), "7,8 mV = -40,0 dBu");
    EXPECT_NEAR(meterValue(c, 80, wave(1)), 0.775 * std::sqrt(2.0), 1e-6);
    // Calibrated at another level: the same output, so the same reading at 80.
    EXPECT_NEAR(meterValue(volts(0.245, 70), 80, kSine), 0.245 * std::sqrt(10.0), 1e-6);
}

TEST(Calibration, TheCeilingGivesTheHighestLevel) {
    const struct {
        Calibration c;
        ToneShape tone;
        std::optional<int> highest;
    } cases[] = {
        {pressure(74.0, 80), kSine, std::nullopt}, {pressure(74.0, 80, 90.0), kSine, 96},
        {pressure(74.0, 80, 90.0), wave(1), 92},   {pressure(74.0, 80, 90.0), wave(2), 97},
        {pressure(74.0, 80, 74.0), kSine, 80}, // the ceiling typed as the meter showed
        {pressure(74.0, 80, 120.0), kSine, 100},   {pressure(74.0, 80, -10.0), kSine, 0},
        {volts(0.775, 80, 1.0), kSine, 82},        {volts(0.775, 80, 0.775), kSine, 80},
    };
    // A row without a ceiling prints as -1 in the failure message.
    for (const auto& k : cases)
        EXPECT_EQ(highestLevel(k.c, k.tone), k.highest)
            << k.c.reading << " ceiling " << k.c.ceiling.value_or(-1);
    EXPECT_EQ(ceilingHint(pressure(74.0, 80, 90.0), 96),
              "Obergrenze 90,0 dB SPL (Kalibrierung): höchstens Pegel 96");
}

// Each rejected case spoils a single value of an otherwise valid calibration, so a failure points
// to the bound that moved. Zero volts cannot serve as a reference, since its logarithm is not
// finite, and the ceiling is checked as well as the reading.
TEST(Calibration, OnlySensibleValuesAreValid) {
    EXPECT_TRUE(pressure(74.0, 80).valid());
    EXPECT_TRUE(volts(0.775, 80, 2.0).valid());
    EXPECT_FALSE(pressure(200.0, 80).valid());
    EXPECT_FALSE(pressure(74.0, 101).valid());
    EXPECT_FALSE(volts(0.0, 80).valid());
    EXPECT_FALSE(volts(0.775, 80, 5000.0).valid());
    // The helpers fix the frequency at 1000 Hz, so this case has to overwrite the field
    // afterwards.
    Calibration noFrequency = pressure(74.0, 80);
    noFrequency.frequency = 0.0;
    EXPECT_FALSE(noFrequency.valid());
}

} // namespace
} // namespace tovin

namespace tovin {
namespace {

// The texts are reading, level, frequency and ceiling, followed by the sample rate. Point and
// comma both count as the decimal sign, and an empty ceiling means none, whereas an empty reading
// is an error. The level must be a whole number, and the frequency must lie above zero and below
// half the sample rate: 22050 at 44100 is already refused.
TEST(Calibration, TheDialogsFieldsAsTyped) {
    const struct {
        CalibrationInput input;
        CalibrationField bad;
    } cases[] = {
        {{MeterUnit::SoundPressure, "74", "80", "1000", "", 44100}, CalibrationField::None},
        {{MeterUnit::SoundPressure, "74,5", "80", "1000", "90", 44100}, CalibrationField::None},
        {{MeterUnit::Volts, "0.775", "80", "1000", "1,5", 44100}, CalibrationField::None},
        {{MeterUnit::SoundPressure, "", "80", "1000", "", 44100}, CalibrationField::Reading},
        {{MeterUnit::SoundPressure, "laut", "80", "1000", "", 44100}, CalibrationField::Reading},
        {{MeterUnit::SoundPressure, "200", "80", "1000", "", 44100}, CalibrationField::Reading},
        {{MeterUnit::Volts, "0", "80", "1000", "", 44100}, CalibrationField::Reading},
        {{MeterUnit::SoundPressure, "74", "80.5", "1000", "", 44100}, CalibrationField::Level},
        {{MeterUnit::SoundPressure, "74", "80", "0", "", 44100}, CalibrationField::Frequency},
        {{MeterUnit::SoundPressure, "74", "80", "22050", "", 44100}, CalibrationField::Frequency},
        {{MeterUnit::SoundPressure, "74", "80", "1000", "sehr laut", 44100}, CalibrationField::Ceiling},
    };
    for (const auto& c : cases) {
        const CalibrationCheck check = checkCalibration(c.input);
        EXPECT_EQ(check.bad, c.bad) << c.input.reading << " / " << c.input.ceiling;
        // A calibration comes back exactly when no field is bad, and a hint exactly when one is,
        // so a caller can rely on either.
        EXPECT_EQ(check.calibration.has_value(), c.bad == CalibrationField::None);
        EXPECT_EQ(check.hint.empty(), c.bad == CalibrationField::None);
    }
    // The rows above only prove acceptance; this compares the parsed values, with "74,5" read as
    // 74.5 and not cut to 74.
    const CalibrationCheck good =
        checkCalibration({MeterUnit::SoundPressure, "74,5", "80", "1000", "90", 44100});
    EXPECT_EQ(good.calibration, (Calibration{MeterUnit::SoundPressure, 74.5, 80, 1000.0, 90.0}));
}

} // namespace
} // namespace tovin
