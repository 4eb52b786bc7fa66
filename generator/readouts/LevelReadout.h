#pragma once

#include "WaveLevels.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tovin {

class ToneFields;

// What the level of a tone means in its samples: its wave form and options, the sample rate and the
// frequency that decides a band-limited shape's harmonics (for a sweep, its lowest end: there the
// most harmonics sound, so that is where the tone is loudest).
struct ToneShape {
    int wave = 0;
    bool positiveOffset = false;
    bool bandLimited = false;
    std::int32_t fs = 0;
    double frequency = 0.0;
};

// A level of the level field (0 to 100, 1 dB steps) in dB relative to full scale. Peak and RMS are
// those of the samples, as the signal view's meter measures them: with the positive offset they
// include its constant half of full scale. The AC RMS leaves that constant out: what a meter behind
// the output sees, and what a calibration compares.
struct LevelValues {
    double peakDbfs = 0.0;
    double rmsDbfs = 0.0;
    double acRmsDbfs = 0.0;
};

LevelValues levelValues(int level, const ToneShape& tone);

// The level the level field's handler takes from its text: a strict whole number, here only within
// 0 to 100 (the handler has made it so); nothing for a text it cannot read.
std::optional<int> levelOfText(const std::string& text);

// The level a level text ends at when it is typed into the level field, by the field's own handler
// (a text above `highest` comes down to it); nothing when the handler cannot take it as a whole
// number and would report it.
std::optional<int> levelAsTyped(const std::string& text, std::optional<int> highest = std::nullopt);

// The tone shape of the fields as they stand, at sample rate `fs`. A frequency text that cannot be
// read counts as the field's design value, which leaving the field would make of it.
ToneShape toneShapeOf(const ToneFields& fields, std::int32_t fs);

// German number texts: "-20,0" (one decimal, a comma; minus infinity for silence).
std::string decibelText(double db);
// "-20,0 dBFS" and "RMS -23,0 dBFS".
std::string peakText(const LevelValues& values);
std::string rmsText(const LevelValues& values);

} // namespace tovin
