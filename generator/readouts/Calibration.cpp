/*
 * Predicts what a meter would show for a tone, from one reference measurement per output device.
 * checkCalibration turns the dialog's texts into a Calibration, which setCalibration can store
 * under a device name and calibrationOf finds again. meterValue moves the reference reading by the
 * difference of the two tones' AC RMS, and meterText words the result. highestLevel inverts
 * meterValue by trying levels until one fits the ceiling. Nothing is kept between calls; the
 * caller owns the list.
 */
#include "Calibration.h"

#include "NumberReaders.h"

#include <cmath>
#include <cstdio>

namespace tovin {

namespace {

// dBu: decibels relative to 0.7746 V, the voltage that gives 1 mW in 600 ohms.
constexpr double kDbuVolts = 0.7745966692414834;

// The reference tone: a plain sine, without offset, at the calibration's level.
double referenceRmsDbfs(const Calibration& c) {
    // The sample rate of 0 makes levelValues take a frequency ratio of 0, so c.frequency has no
    // influence on this result.
    return levelValues(c.level, ToneShape{0, false, false, 0, c.frequency}).acRmsDbfs;
}

std::string withComma(std::string text) {
    for (char& c : text)
        if (c == '.')
            c = ',';
    return text;
}

std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return withComma(text);
}

std::string voltsText(double volts) {
    if (volts >= 10.0)
        return fixed(volts, 1) + " V";
    if (volts >= 1.0)
        return fixed(volts, 2) + " V";
    if (volts >= 0.1)
        return fixed(volts, 3) + " V";
    if (volts >= 1e-3)
        return fixed(volts * 1e3, 1) + " mV";
    return fixed(volts * 1e6, 1) + " \u00b5V";
}

} // namespace

bool Calibration::valid() const {
    // The comparison is negated so that a NaN frequency is refused along with zero and negative
    // ones.
    if (level < 0 || level > 100 || !(frequency > 0.0) || !std::isfinite(frequency) ||
        !std::isfinite(reading))
        return false;
    const auto inRange = [this](double v) {
        return unit == MeterUnit::SoundPressure ? v >= kLowestPressure && v <= kHighestPressure
                                                : v >= kLowestVolts && v <= kHighestVolts;
    };
    return inRange(reading) && (!ceiling || inRange(*ceiling));
}

// The pointer leads into the list itself, so adding or erasing entries can leave it dangling.
const Calibration* calibrationOf(const std::vector<DeviceCalibration>& list, const std::string& device) {
    for (const DeviceCalibration& c : list)
        if (c.device == device)
            return &c.calibration;
    return nullptr;
}

void setCalibration(std::vector<DeviceCalibration>& list, const std::string& device,
                    const std::optional<Calibration>& calibration) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->device != device)
            continue;
        if (calibration)
            it->calibration = *calibration;
        else
            list.erase(it);
        // Leaving at once matters after the erase, which invalidates the iterator. It also means
        // that only the first entry of this name is touched.
        return;
    }
    if (calibration)
        list.push_back({device, *calibration});
}

// Checks reading, level, frequency and ceiling in that order and returns at the first bad one,
// without a calibration. The unit decides the range for both the reading and the ceiling.
CalibrationCheck checkCalibration(const CalibrationInput& in) {
    const bool pressure = in.unit == MeterUnit::SoundPressure;
    const std::string range = pressure ? "-20 bis 160 dB SPL" : "0,000001 bis 1000 V";
    const auto number = [](const std::string& text) -> std::optional<double> {
        try {
            const double v = IntlStrToFloat(text);
            return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
        } catch (const ConversionError&) {
            return std::nullopt;
        }
    };
    Calibration c;
    c.unit = in.unit;
    const std::optional<double> reading = number(in.reading);
    c.reading = reading.value_or(0.0);
    const auto inRange = [&](double v) {
        return pressure ? v >= Calibration::kLowestPressure && v <= Calibration::kHighestPressure
                        : v >= Calibration::kLowestVolts && v <= Calibration::kHighestVolts;
    };
    if (!reading || !inRange(*reading))
        return {std::nullopt, CalibrationField::Reading,
                "Der Messwert muss eine Zahl von " + range + " sein"};
    const std::optional<int> level = levelOfText(in.level);
    if (!level)
        return {std::nullopt, CalibrationField::Level, "Der Pegel muss eine ganze Zahl von 0 bis 100 sein"};
    c.level = *level;
    const std::optional<double> frequency = number(in.frequency);
    // With a known sample rate the frequency must lie strictly below half of it: at 44100, 22049
    // passes and 22050 does not. With fs at 0 no upper limit applies.
    if (!frequency || !(*frequency > 0.0) || (in.fs > 0 && !(*frequency < in.fs / 2.0)))
        return {std::nullopt, CalibrationField::Frequency,
                "Die Frequenz muss über 0 Hz und unter " + std::to_string(in.fs / 2) + " Hz liegen"};
    c.frequency = *frequency;
    if (!in.ceiling.empty()) {
        const std::optional<double> ceiling = number(in.ceiling);
        if (!ceiling || !inRange(*ceiling))
            return {std::nullopt, CalibrationField::Ceiling,
                    "Die Obergrenze muss leer oder eine Zahl von " + range + " sein"};
        c.ceiling = *ceiling;
    }
    return {c, CalibrationField::None, {}};
}

// Decibels add, volts scale. For the reference sine calibrated at level 80, level 90 is 10 dB
// more: 74 dB SPL becomes 84, while 1 V becomes 1 * 10^(10/20), about 3.16 V.
double meterValue(const Calibration& c, int level, const ToneShape& tone) {
    const double difference = levelValues(level, tone).acRmsDbfs - referenceRmsDbfs(c);
    if (c.unit == MeterUnit::SoundPressure)
        return c.reading + difference;
    return c.reading * std::pow(10.0, difference / 20.0);
}

std::string meterText(MeterUnit unit, double value) {
    // A silent tone arrives as minus infinity dB or as 0 volts; both must leave here, before the
    // logarithm below.
    if (std::isinf(value) || (unit == MeterUnit::Volts && !(value > 0.0))) {
        return unit == MeterUnit::SoundPressure ? "\u2248 -\u221e dB SPL" : "0 V";
    }
    if (unit == MeterUnit::SoundPressure)
        return "\u2248 " + decibelText(value) + " dB SPL";
    return voltsText(value) + " = " + decibelText(20.0 * std::log10(value / kDbuVolts)) + " dBu";
}

std::string unitText(MeterUnit unit) {
    return unit == MeterUnit::SoundPressure ? "dB SPL" : "V";
}

std::optional<int> highestLevel(const Calibration& c, const ToneShape& tone) {
    if (!c.ceiling)
        return std::nullopt;
    // The values rise with the level: the first level from the top that stays within the ceiling.
    // A hair of tolerance for the single-precision level factor, so that the level the user
    // calibrated at is allowed at a ceiling typed as the very value the meter showed.
    const double tolerance = c.unit == MeterUnit::SoundPressure ? 1e-4 : *c.ceiling * 1e-5;
    // For a sine calibrated at 74 dB SPL on level 80 with a ceiling of 90, levels 100 to 97 give
    // 94 to 91 and fail; 96 gives 90 and is returned. Level 0 is the fallback and is not tested.
    for (int level = 100; level > 0; --level) {
        if (meterValue(c, level, tone) <= *c.ceiling + tolerance)
            return level;
    }
    return 0;
}

// Reads the ceiling without a check, so call it only for a calibration that has one.
std::string ceilingHint(const Calibration& c, int highest) {
    const std::string limit =
        c.unit == MeterUnit::SoundPressure ? decibelText(*c.ceiling) + " dB SPL" : voltsText(*c.ceiling);
    return "Obergrenze " + limit + " (Kalibrierung): höchstens Pegel " + std::to_string(highest);
}

} // namespace tovin
