#include "WaveLevels.h"

#include "BandLimit.h"
#include "WaveForms.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tovin {

namespace {

constexpr double kPi = std::numbers::pi;

// The amplitudes of the harmonics the fill sums for the wave at `ratio`: 1, 3, 5, ... (or 1, 2, 3, ...
// for a wave with every harmonic).
std::vector<double> harmonics(const WaveFormInfo& wave, double ratio) {
    std::vector<double> amplitudes;
    const std::int64_t last = bandlimit::highestHarmonic(ratio);
    for (std::int64_t k = 1; k <= last; k += wave.harmonicStep)
        amplitudes.push_back(wave.harmonic(k) * bandlimit::weightOf(k, ratio));
    return amplitudes;
}

// The largest value of a sum of every harmonic (the sawtooth's) over a period: odd, so (0, pi]; the
// peak is the ripple before the fall at pi, within the first few wiggles of the highest harmonic.
double peakOfEvery(const std::vector<double>& amplitudes) {
    const double kTop = static_cast<double>(std::max<std::size_t>(amplitudes.size(), 1));
    const double reach = std::min(kPi, 8.0 * kPi / kTop);
    constexpr int kPoints = 512;
    // sin((k + 1) x) = 2 cos(x) sin(k x) - sin((k - 1) x), as the fill sums them.
    const auto valueAt = [&](double x) {
        const double twoCos = 2.0 * std::cos(x);
        double sine = std::sin(x), before = 0.0, sum = 0.0;
        for (const double c : amplitudes) {
            sum += c * sine;
            const double next = twoCos * sine - before;
            before = sine;
            sine = next;
        }
        return sum;
    };
    double peak = 0.0;
    for (int i = 1; i <= kPoints; ++i) {
        peak = std::max(peak, std::fabs(valueAt(kPi - reach * i / kPoints)));
        peak = std::max(peak, std::fabs(valueAt(kPi * i / kPoints)));
    }
    return peak;
}

// The largest value of an odd-harmonic sum over a period. Its odd symmetry and the mirror about the
// quarter period leave (0, pi/2]; the peak is the ripple next to the edge, within the first few
// wiggles of the highest harmonic, or the quarter period itself (the triangle, or a square with only
// a few harmonics left).
double peakOf(const std::vector<double>& amplitudes) {
    const double kTop = static_cast<double>(std::max<std::size_t>(2 * amplitudes.size() - 1, 1));
    const double reach = std::min(kPi / 2.0, 8.0 * kPi / kTop);
    constexpr int kPoints = 512;
    // sin((k + 2) x) = 2 cos(2 x) sin(k x) - sin((k - 2) x), as the fill sums them.
    const auto valueAt = [&](double x) {
        const double twoCos = 2.0 * std::cos(2.0 * x);
        double sine = std::sin(x), before = -sine, sum = 0.0;
        for (const double c : amplitudes) {
            sum += c * sine;
            const double next = twoCos * sine - before;
            before = sine;
            sine = next;
        }
        return sum;
    };
    double peak = std::fabs(valueAt(kPi / 2.0));
    for (int i = 1; i <= kPoints; ++i)
        peak = std::max(peak, std::fabs(valueAt(reach * i / kPoints)));
    return peak;
}

} // namespace

ShapeLevels shapeLevels(const WaveShape& shape) {
    const WaveFormInfo* wave = waveFormWithNumber(shape.wave);
    if (!wave)
        return {};
    if (!shape.bandLimited || !wave->harmonic || !(shape.ratio > 0.0))
        return {wave->peak, wave->rms};
    // Parseval: the mean square is half the sum of the squared harmonic amplitudes.
    const std::vector<double> amplitudes = harmonics(*wave, shape.ratio);
    double sumSquares = 0.0;
    for (const double c : amplitudes)
        sumSquares += c * c;
    return {wave->harmonicStep == 1 ? peakOfEvery(amplitudes) : peakOf(amplitudes),
            std::sqrt(sumSquares / 2.0)};
}

} // namespace tovin
