/*
 * Scores samples by what a single sine plus a constant cannot explain. Eight passes each build
 * normal equations from all samples and solve them, handing amplitudes and frequency to the next;
 * the final fit is then subtracted from the samples.
 */
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

namespace tovin::test {

// THD+N in dB: a four-parameter least-squares sine fit (amplitude, phase, offset and frequency,
// Gauss-Newton from `ratio` cycles per sample); the residual's power over the fitted sine's.
inline double thdPlusN(const std::vector<double>& x, double ratio) {
    const std::size_t n = x.size();
    // Counting time from the middle (n = 5 gives t = -2 to 2) keeps the frequency correction
    // nearly independent of the phase.
    const double middle = (static_cast<double>(n) - 1.0) / 2.0;
    double w = 2.0 * std::numbers::pi * ratio;
    double a = 0.0, b = 0.0, c = 0.0;
    for (int iteration = 0; iteration < 8; ++iteration) {
        // In the first pass a and b are still zero, which would make the frequency column all
        // zeros and the matrix singular.
        const bool withFrequency = iteration > 0;
        const int k = withFrequency ? 4 : 3;
        long double m[4][5] = {};
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) - middle;
            const double cs = std::cos(w * t), sn = std::sin(w * t);
            // The last column is the fitted sine's derivative with respect to w.
            const long double col[4] = {cs, sn, 1.0, t * (b * cs - a * sn)};
            for (int r = 0; r < k; ++r) {
                for (int s = 0; s < k; ++s)
                    m[r][s] += col[r] * col[s];
                // The right-hand side is the signal itself, not the residual, so a, b and c come
                // out whole, while the fourth unknown is only a step to add to w.
                m[r][4] += col[r] * x[i];
            }
        }
        // Gaussian elimination with partial pivoting.
        for (int p = 0; p < k; ++p) {
            int best = p;
            for (int r = p + 1; r < k; ++r)
                if (std::fabs(m[r][p]) > std::fabs(m[best][p]))
                    best = r;
            std::swap(m[p], m[best]);
            for (int r = p + 1; r < k; ++r) {
                const long double f = m[r][p] / m[p][p];
                for (int s = p; s < 5; ++s)
                    m[r][s] -= f * m[p][s];
            }
        }
        long double sol[4] = {};
        for (int p = k - 1; p >= 0; --p) {
            long double v = m[p][4];
            for (int s = p + 1; s < k; ++s)
                v -= m[p][s] * sol[s];
            sol[p] = v / m[p][p];
        }
        a = static_cast<double>(sol[0]);
        b = static_cast<double>(sol[1]);
        c = static_cast<double>(sol[2]);
        if (withFrequency)
            w += static_cast<double>(sol[3]);
    }
    long double residual = 0.0L;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) - middle;
        const long double e = x[i] - (a * std::cos(w * t) + b * std::sin(w * t) + c);
        residual += e * e;
    }
    // The offset c is left out, so a constant level counts neither as signal nor as noise.
    const long double signal = (static_cast<long double>(a) * a + static_cast<long double>(b) * b) / 2.0L;
    // A residual with a millionth of the sine's power gives -60.
    return static_cast<double>(10.0L * std::log10(residual / static_cast<long double>(n) / signal));
}

} // namespace tovin::test
