#pragma once

#include <cstdint>

namespace tovin {

// A wave form as the fill shapes it: its number in the wave table, whether it is band-limited, and the
// frequency as a share of the sample rate (only the band-limited shapes depend on it).
struct WaveShape {
    int wave = 0;
    bool bandLimited = false;
    double ratio = 0.0; // frequency / Fs
};

// The peak and the root mean square of one period of the shape, as factors of the set level's
// amplitude (1.0 = the amplitude of a sine at that level).
struct ShapeLevels {
    double peak = 0.0;
    double rms = 0.0;
};

// From the wave table: a sine has peak 1 and RMS 1/sqrt 2, the plain square 1 and 1, the plain
// triangle and sawtooth 1 and 1/sqrt 3, a noise 1 (about four times its RMS) and 10^(-12/20). A band-limited
// wave is summed here from the harmonics the fill sums, with its weights (the band-limited square's
// fundamental is the set level and its flat parts lie near pi/4), so a shape with only its fundamental left
// near Fs/2 reads as the sine it is. A number outside the table is silent.
ShapeLevels shapeLevels(const WaveShape& shape);

} // namespace tovin
