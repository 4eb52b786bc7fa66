#pragma once

#include "Noise.h"

#include <cstdint>

namespace tovin {

// A cascade of first-order sections y = x - zero x' + pole y' that turns white noise into pink
// (-3 dB per octave) or brown (-6 dB per octave) noise at one sample rate, scaled so that its
// output has the noises' RMS for white noise of variance 1.
enum class NoiseColour { Pink, Brown };

struct ColourFilter {
    NoiseColour colour = NoiseColour::Pink;
    std::int32_t fs = 0;
    int sections = 0;
    double pole[kMaxColourSections] = {};
    double zero[kMaxColourSections] = {};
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
