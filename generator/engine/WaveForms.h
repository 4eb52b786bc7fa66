#pragma once

#include "Noise.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace tovin {

// The wave forms, each one row of waveForms(): its names, the number it is stored by and the ways
// the sample path computes it. The window's list, --wave, the stored settings, the preset files and
// the fills all read this table; a new wave form is a new row.
enum class WaveForm : std::int32_t {
    Sine = 0,
    Square = 1,
    Triangle = 2,
    WhiteNoise = 3,
    PinkNoise = 4,
    BrownNoise = 5,
    PeriodicPinkNoise = 6,
    BandNoise = 7,
    Sawtooth = 8
};

struct WaveFormInfo {
    WaveForm wave;
    // Its place in the window's list: the number the stored settings and preset files keep.
    int number;
    const char* commandName; // as --wave names it
    const char* designText;  // the window's design text
    const char* listText;    // the German text the window's list shows
    const char* glyph;       // the name of its 16 x 16 glyph picture
    // Its peak and root mean square over a period, as factors of the set level's amplitude (a sine
    // of that level peaks at 1).
    double peak;
    double rms;

    // The straightforward value at `phase`, in extended precision, rounded on the scale whose full
    // scale is `amplitude`: the reference every faster path is held to.
    std::int32_t (*plainValue)(double phase, long double amplitude);
    // The same over a block of phases in double precision, each value with a flag that is set when
    // it is proven equal to plainValue's (FastWave.h); `amplitude` is exact in a double, 0 to 65536.
    void (*fastBlock)(const double* phase, int n, double amplitude, double* value, double* sure);
    // The shape at `phase` in -1 to 1, in double precision (the clean fill).
    double (*shape)(double phase);
    // The coefficient of harmonic k in the wave's band-limited sum, for k = 1, 1 + harmonicStep, ...
    // (every odd one for a step of 2, every one for 1); none for a wave without harmonics to limit.
    double (*harmonic)(std::int64_t k);
    int harmonicStep;

    // A noise is no function of the phase: its values come from the voice's noise state, a block at a
    // time, in every fill alike (plainValue, fastBlock and shape are then unused). None for a wave.
    void (*noiseBlock)(NoiseState& noise, const NoiseBlockInput& in, double* shape);
};

std::span<const WaveFormInfo> waveForms();
const WaveFormInfo& waveFormInfo(WaveForm wave);
// The wave form a stored or chosen number names; none for a number outside the table (the list
// without a selection is silence).
const WaveFormInfo* waveFormWithNumber(int number);
// The wave form --wave names; none for an unknown name.
const WaveFormInfo* waveFormNamed(std::string_view commandName);

} // namespace tovin
