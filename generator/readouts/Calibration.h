#pragma once

#include "LevelReadout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovin {

// What a meter shows: the sound pressure level at the ear or the microphone, or the RMS voltage at
// the output.
enum class MeterUnit { SoundPressure = 0, Volts = 1 };

// One output device's calibration: while a sine of `level` at `frequency` played, the meter showed
// `reading` (dB SPL, or volts RMS). Every other level, wave and option then reads as the reference
// moved by the difference of their RMS: a meter behind the output sees the AC part, so the positive
// offset's constant share does not count. The optional ceiling, in the same unit, is the highest
// value the level field lets through.
struct Calibration {
    MeterUnit unit = MeterUnit::SoundPressure;
    double reading = 0.0;
    int level = 80;
    double frequency = 1000.0;
    std::optional<double> ceiling;

    // The ranges the dialog and the settings file take.
    static constexpr double kLowestPressure = -20.0;
    static constexpr double kHighestPressure = 160.0;
    static constexpr double kLowestVolts = 1e-6;
    static constexpr double kHighestVolts = 1000.0;
    bool valid() const;
    bool operator==(const Calibration&) const = default;
};

// A calibration of one output device, by its ALSA name ("default", "pulse", "plughw:CARD=PCH,DEV=0").
struct DeviceCalibration {
    std::string device;
    Calibration calibration;
    bool operator==(const DeviceCalibration&) const = default;
};

// The calibration of a device in a list of them, if it has one.
const Calibration* calibrationOf(const std::vector<DeviceCalibration>& list, const std::string& device);
// Gives the device this calibration, or none; a new one goes at the end.
void setCalibration(std::vector<DeviceCalibration>& list, const std::string& device,
                    const std::optional<Calibration>& calibration);

// What the calibration dialog's fields hold, as typed: the meter's value and the ceiling with "."
// or "," as decimal mark (the ceiling may stay empty), the reference tone's level and frequency.
struct CalibrationInput {
    MeterUnit unit = MeterUnit::SoundPressure;
    std::string reading;
    std::string level;
    std::string frequency;
    std::string ceiling;
    std::int32_t fs = 0; // the reference's frequency must be one the bandwidth plays
};
enum class CalibrationField { None, Reading, Level, Frequency, Ceiling };
// The calibration the fields make, or the first field that makes none and why (German).
struct CalibrationCheck {
    std::optional<Calibration> calibration;
    CalibrationField bad = CalibrationField::None;
    std::string hint;
};
CalibrationCheck checkCalibration(const CalibrationInput& input);

// The meter's value for a tone of this level and shape: dB SPL, or volts.
double meterValue(const Calibration& calibration, int level, const ToneShape& tone);

// "≈ 74,0 dB SPL" (about: a speaker and a room answer each frequency differently), or
// "0,775 V = 0,0 dBu" (dBu: 0 at 0.7746 V).
std::string meterText(MeterUnit unit, double value);
// The unit as the dialog names it: "dB SPL", "V".
std::string unitText(MeterUnit unit);

// The highest level (0 to 100) whose tone of this shape stays at or below the ceiling; nothing
// without a ceiling. 0 when even that is louder: the field cannot go lower.
std::optional<int> highestLevel(const Calibration& calibration, const ToneShape& tone);

// "Obergrenze 90,0 dB SPL (Kalibrierung): höchstens Pegel 96", the hint of a refused level.
std::string ceilingHint(const Calibration& calibration, int highest);

} // namespace tovin
