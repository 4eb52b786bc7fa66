#pragma once

#include <cstdint>

namespace tovin {

// A wave form as the fill shapes it: its index in WaveForm (0 sine, 1 square, 2 triangular), whether
// square and triangle are band-limited, and the frequency as a share of the sample rate (only the
// band-limited shapes depend on it).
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

// From the wave's definition: a sine has peak 1 and RMS 1/sqrt 2, the plain square 1 and 1, the plain
// triangle 1 and 1/sqrt 3. The band-limited square's fundamental is the set level and its flat parts
// lie near pi/4; the band-limited triangle keeps the plain one's fundamental: both are summed here
// from the harmonics the fill sums, with its weights, so a shape with only its fundamental left near
// Fs/2 reads as the sine it is. An unknown wave is silent.
ShapeLevels shapeLevels(const WaveShape& shape);

// The weight the band-limited fill gives a harmonic at this share of the sample rate: whole up to
// 0.40, none from 0.48 on, a smooth step between.
double harmonicWeight(double ratio);

} // namespace tovin
