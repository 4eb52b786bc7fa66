#pragma once

#include <algorithm>
#include <cstdint>

// How the band-limited waves weigh their harmonics: the fill sums them with these weights and the
// level readouts measure what it sums. Inline, so the fill's vectorised loops keep them.
namespace tovin::bandlimit {

// Harmonic weight by the harmonic's frequency as a share of Fs: whole up to 0.40, none from 0.48 on,
// a smooth step between, so harmonics fade in and out as a sweep moves them past the band's edge.
// The weight never rises with the harmonic number: the sum then never peaks above its bound.
inline double harmonicWeight(double x) {
    double t = (x - 0.40) * (1.0 / 0.08);
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return 1.0 - t * t * t * (10.0 + t * (-15.0 + 6.0 * t));
}

// The highest harmonic summed for a tone at `ratio` (frequency / Fs, above 0): those at 0.48 of Fs
// and above weigh nothing, and the fundamental always sounds whole, up to the band's edge.
inline std::int64_t highestHarmonic(double ratio) {
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(0.48 / ratio));
}

// The weight of harmonic k of a tone at `ratio`: the fundamental whole, the harmonics above it by
// their frequency.
inline double weightOf(std::int64_t k, double ratio) {
    return k == 1 ? 1.0 : harmonicWeight(static_cast<double>(k) * ratio);
}

} // namespace tovin::bandlimit
