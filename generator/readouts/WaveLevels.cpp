#include "WaveLevels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tovin {

namespace {

constexpr double kPi = std::numbers::pi;

// The highest harmonic the fill sums at this ratio (it stops where the weight is 0).
std::int64_t lastHarmonic(double ratio) {
    return ratio > 0.0 ? static_cast<std::int64_t>(0.48 / ratio) : 0;
}

// The square's odd harmonics k with amplitude weight(k r) / k; the triangle's with 8 / pi^2 weight / k^2
// and alternating signs, which all add up at a quarter period.
double coefficient(bool square, std::int64_t k, double ratio) {
    const double kd = static_cast<double>(k);
    const double w = harmonicWeight(kd * ratio);
    return square ? w / kd : 8.0 / (kPi * kPi) * w / (kd * kd);
}

// The largest value of the band-limited square over a period. Its odd symmetry and the mirror about
// the quarter period leave (0, pi/2]; the peak is the ripple next to the edge, within the first few
// wiggles of the highest harmonic, or the middle of the flat part when only a few harmonics remain.
double squarePeak(double ratio) {
    const std::int64_t last = lastHarmonic(ratio);
    const double kTop = static_cast<double>(std::max<std::int64_t>(last, 1));
    const double reach = std::min(kPi / 2.0, 8.0 * kPi / kTop);
    constexpr int kPoints = 512;
    double peak = 0.0;
    std::vector<double> coefficients;
    for (std::int64_t k = 1; k <= last; k += 2)
        coefficients.push_back(coefficient(true, k, ratio));
    // sin((k + 2) x) = 2 cos(2 x) sin(k x) - sin((k - 2) x), as the fill sums them.
    const auto valueAt = [&](double x) {
        const double twoCos = 2.0 * std::cos(2.0 * x);
        double sine = std::sin(x), before = -sine, sum = 0.0;
        for (const double c : coefficients) {
            sum += c * sine;
            const double next = twoCos * sine - before;
            before = sine;
            sine = next;
        }
        return sum;
    };
    for (int i = 1; i <= kPoints; ++i)
        peak = std::max(peak, valueAt(reach * i / kPoints));
    return std::max(peak, valueAt(kPi / 2.0));
}

} // namespace

double harmonicWeight(double ratio) {
    double t = (ratio - 0.40) * (1.0 / 0.08);
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return 1.0 - t * t * t * (10.0 + t * (-15.0 + 6.0 * t));
}

ShapeLevels shapeLevels(const WaveShape& shape) {
    switch (shape.wave) {
    case 0:
        return {1.0, 1.0 / std::sqrt(2.0)};
    case 1:
    case 2:
        break;
    default:
        return {};
    }
    const bool square = shape.wave == 1;
    if (!shape.bandLimited)
        return square ? ShapeLevels{1.0, 1.0} : ShapeLevels{1.0, 1.0 / std::sqrt(3.0)};
    // Parseval: the mean square is half the sum of the squared harmonic amplitudes.
    const std::int64_t last = lastHarmonic(shape.ratio);
    double sumSquares = 0.0;
    double triangleTop = 0.0;
    for (std::int64_t k = 1; k <= last; k += 2) {
        const double c = coefficient(square, k, shape.ratio);
        sumSquares += c * c;
        triangleTop += c;
    }
    const double rms = std::sqrt(sumSquares / 2.0);
    return {square ? squarePeak(shape.ratio) : triangleTop, rms};
}

} // namespace tovin
