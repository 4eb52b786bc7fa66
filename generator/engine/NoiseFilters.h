#pragma once

#include "Noise.h"

#include <cstdint>

namespace tovin {

enum class NoiseColour { Pink, Brown };

// A filter of first-order sections (1 - zero / z) / (1 - pole / z) that turns white noise into pink
// (-3 dB per octave) or brown (-6 dB per octave) noise at one sample rate, scaled so that its output
// has the noises' RMS for white noise of variance 1. It runs as the sum of its partial fractions,
// direct x + sum of residue_k s_k with s_k = pole_k s_k' + x: each s_k runs on its own, side by side
// with the others (the poles lie far apart, so the sum loses nothing against the chain of sections).
struct ColourFilter {
    NoiseColour colour = NoiseColour::Pink;
    std::int32_t fs = 0;
    int sections = 0;
    double pole[kMaxColourSections] = {};
    double zero[kMaxColourSections] = {};
    double residue[kMaxColourSections] = {};
    double direct = 0.0;
    double gain = 1.0;
    // The largest deviation of the design from its ideal line over the fitted band, in dB.
    double deviationDb = 0.0;
};

// The filter of a colour at rate `fs`, designed at its first use and kept for the whole run.
// Poles lie every 2.5 octaves from 3 Hz: the lowest is the leak, below which the noise is flat, so it
// never wanders off; the zeros are fitted, by least squares on the level in dB, to the ideal slope
// from 8 Hz to 0.42 x fs, where a first-order section alone would bend away towards half the rate.
const ColourFilter& colourFilter(NoiseColour colour, std::int32_t fs);

} // namespace tovin
