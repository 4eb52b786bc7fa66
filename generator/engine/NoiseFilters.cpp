#include "NoiseFilters.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tovin {

namespace {

constexpr double kPiD = 3.14159265358979323846;
constexpr double kSpacing = 2.5; // the ratio of neighbouring poles
// The lowest pole, below which the noise is flat. Coloured noise holds much of its power near it
// (brown most of it): a leak at 3 Hz rather than 1 keeps what a few minutes of it measure (its RMS,
// the two ears' correlation) steadier, still far below the bands that are heard.
constexpr double kLeakHz = 3.0;
constexpr double kFitFromHz = 8.0;
constexpr double kFitToShare = 0.42;

// Solves a x = b in place (n unknowns, a row by row) by elimination with partial pivoting.
bool solve(std::vector<double>& a, std::vector<double>& b, int n) {
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r) {
            if (std::fabs(a[r * n + c]) > std::fabs(a[pivot * n + c]))
                pivot = r;
        }
        if (a[pivot * n + c] == 0.0)
            return false;
        if (pivot != c) {
            for (int k = 0; k < n; ++k)
                std::swap(a[c * n + k], a[pivot * n + k]);
            std::swap(b[c], b[pivot]);
        }
        for (int r = c + 1; r < n; ++r) {
            const double f = a[r * n + c] / a[c * n + c];
            for (int k = c; k < n; ++k)
                a[r * n + k] -= f * a[c * n + k];
            b[r] -= f * b[c];
        }
    }
    for (int c = n - 1; c >= 0; --c) {
        double s = b[c];
        for (int k = c + 1; k < n; ++k)
            s -= a[c * n + k] * b[k];
        b[c] = s / a[c * n + c];
    }
    return true;
}

// The residuals of the natural log of the power against the ideal line (slope x ln f + c), at every
// point of the fit, and their derivatives by each zero and by c.
struct Fit {
    std::vector<double> cosW;  // cos of each point's angle
    std::vector<double> fixed; // the poles' part and the ideal slope: what the zeros do not change
    int zeros = 0;

    double residuals(const std::vector<double>& z, double c, std::vector<double>& r,
                     std::vector<double>* j) const {
        const std::size_t m = cosW.size();
        const int n = zeros + 1;
        r.assign(m, 0.0);
        if (j)
            j->assign(m * static_cast<std::size_t>(n), 0.0);
        double cost = 0.0;
        for (std::size_t i = 0; i < m; ++i) {
            double v = fixed[i] - c;
            for (int k = 0; k < zeros; ++k) {
                const double d = 1.0 - 2.0 * z[k] * cosW[i] + z[k] * z[k];
                v += std::log(d);
                if (j)
                    (*j)[i * n + k] = (2.0 * z[k] - 2.0 * cosW[i]) / d;
            }
            if (j)
                (*j)[i * n + zeros] = -1.0;
            r[i] = v;
            cost += v * v;
        }
        return cost;
    }
};

ColourFilter design(NoiseColour colour, std::int32_t fs) {
    const double rate = static_cast<double>(std::max<std::int32_t>(fs, 1000));
    const double slope = colour == NoiseColour::Pink ? 1.0 : 2.0;
    ColourFilter f;
    f.colour = colour;
    f.fs = fs;
    std::vector<double> z;
    for (double hz = kLeakHz; hz < rate && f.sections < kMaxColourSections; hz *= kSpacing) {
        f.pole[f.sections] = std::exp(-2.0 * kPiD * hz / rate);
        z.push_back(std::exp(-2.0 * kPiD * hz * std::sqrt(kSpacing) / rate));
        ++f.sections;
    }
    Fit fit;
    fit.zeros = f.sections;
    for (double hz = kFitFromHz; hz < kFitToShare * rate; hz *= 1.02) {
        const double cw = std::cos(2.0 * kPiD * hz / rate);
        double v = slope * std::log(hz);
        for (int k = 0; k < f.sections; ++k)
            v -= std::log(1.0 - 2.0 * f.pole[k] * cw + f.pole[k] * f.pole[k]);
        fit.cosW.push_back(cw);
        fit.fixed.push_back(v);
    }
    // Levenberg-Marquardt from zeros half way between the poles.
    std::vector<double> r, j;
    double c = 0.0;
    fit.residuals(z, 0.0, r, nullptr);
    for (double v : r)
        c += v / static_cast<double>(r.size());
    double cost = fit.residuals(z, c, r, &j);
    double lambda = 1e-3;
    const int n = f.sections + 1;
    for (int iteration = 0; iteration < 200 && lambda < 1e12; ++iteration) {
        std::vector<double> a(static_cast<std::size_t>(n * n), 0.0), g(static_cast<std::size_t>(n), 0.0);
        for (std::size_t i = 0; i < r.size(); ++i) {
            for (int p = 0; p < n; ++p) {
                g[p] -= j[i * n + p] * r[i];
                for (int q = 0; q < n; ++q)
                    a[p * n + q] += j[i * n + p] * j[i * n + q];
            }
        }
        for (int p = 0; p < n; ++p)
            a[p * n + p] *= 1.0 + lambda;
        if (!solve(a, g, n))
            break;
        std::vector<double> tried = z;
        for (int k = 0; k < f.sections; ++k)
            tried[k] = std::clamp(tried[k] + g[k], -0.999, 1.0 - 1e-12);
        std::vector<double> r2, j2;
        const double cost2 = fit.residuals(tried, c + g[f.sections], r2, &j2);
        if (cost2 < cost) {
            const bool settled = cost - cost2 < 1e-14 * cost;
            z = tried;
            c += g[f.sections];
            cost = cost2;
            r.swap(r2);
            j.swap(j2);
            lambda *= 0.3;
            if (settled)
                break;
        } else {
            lambda *= 10.0;
        }
    }
    for (int k = 0; k < f.sections; ++k)
        f.zero[k] = z[k];
    for (double v : r)
        f.deviationDb = std::max(f.deviationDb, std::fabs(v) * 10.0 / std::log(10.0));

    // The partial fractions, in extended precision.
    long double direct = 1.0L;
    for (int j = 0; j < f.sections; ++j)
        direct *= static_cast<long double>(f.zero[j]) / f.pole[j];
    f.direct = static_cast<double>(direct);
    for (int k = 0; k < f.sections; ++k) {
        long double num = 1.0L, den = 1.0L;
        for (int j = 0; j < f.sections; ++j) {
            num *= 1.0L - static_cast<long double>(f.zero[j]) / f.pole[k];
            if (j != k)
                den *= 1.0L - static_cast<long double>(f.pole[j]) / f.pole[k];
        }
        f.residue[k] = static_cast<double>(num / den);
    }
    // The power of the impulse response, summed until the slowest pole has died away.
    double state[kMaxColourSections] = {};
    double power = 0.0;
    const auto length = static_cast<std::int64_t>(std::ceil(25.0 / (1.0 - f.pole[0])));
    for (std::int64_t i = 0; i < length; ++i) {
        const double in = i == 0 ? 1.0 : 0.0;
        double out = f.direct * in;
        for (int k = 0; k < f.sections; ++k) {
            state[k] = f.pole[k] * state[k] + in;
            out += f.residue[k] * state[k];
        }
        power += out * out;
    }
    f.gain = noise::kRms / std::sqrt(power);
    return f;
}

} // namespace

const ColourFilter& colourFilter(NoiseColour colour, std::int32_t fs) {
    static std::mutex guard;
    static std::map<std::pair<int, std::int32_t>, std::unique_ptr<ColourFilter>> designs;
    const std::lock_guard<std::mutex> lock(guard);
    std::unique_ptr<ColourFilter>& kept = designs[{static_cast<int>(colour), fs}];
    if (!kept)
        kept = std::make_unique<ColourFilter>(design(colour, fs));
    return *kept;
}

} // namespace tovin
