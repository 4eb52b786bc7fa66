/*
 * Wraps FFTW's real transforms of one size and reads levels out of the spectra they give.
 * Transforms makes its plans once and then runs them on buffers obtained from real() and
 * spectrum(), which come uninitialised and must be filled by the caller. interpolated() reads a
 * complex value between two bins, and BandPower keeps running sums so that a band's mean costs the
 * same however wide it is.
 */
#include "RealTransforms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovin::fft {

// Tries the products below 2n and keeps the smallest that reaches n. For n of at least 1 a power
// of two lies in that range, so there is a result: 11 gives 12, 7 gives 8.
std::int64_t fastSize(std::int64_t n) {
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (std::int64_t p2 = 1; p2 < 2 * n; p2 *= 2)
        for (std::int64_t p3 = p2; p3 < 2 * n; p3 *= 3)
            for (std::int64_t p5 = p3; p5 < 2 * n; p5 *= 5)
                if (p5 >= n)
                    best = std::min(best, p5);
    return best;
}

Transforms::Transforms(std::int64_t n) : m_n(n) {
    // Needed only for planning. FFTW_ESTIMATE leaves their contents alone, and they are freed when
    // the constructor ends.
    RealBuffer real(fftw_alloc_real(static_cast<std::size_t>(n)));
    ComplexBuffer spectrum(fftw_alloc_complex(static_cast<std::size_t>(bins())));
    const int size = static_cast<int>(n);
    m_forward = fftw_plan_dft_r2c_1d(size, real.get(), spectrum.get(), FFTW_ESTIMATE);
    m_backward = fftw_plan_dft_c2r_1d(size, spectrum.get(), real.get(), FFTW_ESTIMATE);
}

Transforms::~Transforms() {
    fftw_destroy_plan(m_forward);
    fftw_destroy_plan(m_backward);
}

RealBuffer Transforms::real() const {
    return RealBuffer(fftw_alloc_real(static_cast<std::size_t>(m_n)));
}

ComplexBuffer Transforms::spectrum() const {
    return ComplexBuffer(fftw_alloc_complex(static_cast<std::size_t>(bins())));
}

void Transforms::forward(double* in, fftw_complex* out) const {
    // The new-array call runs the plan on other buffers than it was made with; these must be
    // aligned like the planning ones, which fftw_alloc memory is.
    fftw_execute_dft_r2c(m_forward, in, out);
}

void Transforms::backward(fftw_complex* in, double* out) const {
    fftw_execute_dft_c2r(m_backward, in, out);
}

Complex interpolated(const fftw_complex* s, std::int64_t bins, double bin) {
    // Held at bins - 2 so that k + 1 is still a bin; there must be at least two. Bin 10.25 gives
    // 0.75 of bin 10 and 0.25 of bin 11, and positions outside the spectrum take the value at its
    // edge.
    const auto k = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(bin)), 0, bins - 2);
    const double t = std::clamp(bin - static_cast<double>(k), 0.0, 1.0);
    return at(s, k) * (1 - t) + at(s, k + 1) * t;
}

BandPower::BandPower(const fftw_complex* s, std::int64_t bins, double binHz, std::pair<double, double> within)
    : m_binHz(binHz), m_low(within.first / binHz), m_high(within.second / binHz),
      m_sum(static_cast<std::size_t>(bins) + 1) {
    // Entry k holds the power of the bins below k, so the sum has one entry more than there are
    // bins and starts at zero.
    for (std::int64_t k = 0; k < bins; ++k)
        m_sum[static_cast<std::size_t>(k) + 1] = m_sum[static_cast<std::size_t>(k)] + std::norm(at(s, k));
}

double BandPower::around(double f, int fraction) const {
    if (fraction == 0)
        return meanOver(f / m_binHz - 0.5, f / m_binHz + 0.5);
    // Half the band's width as a ratio: for a third of an octave 2^(1/6), about 1.122, so 1000 Hz
    // averages from about 891 to 1122 Hz.
    const double half = std::pow(2.0, 0.5 / fraction);
    return meanOver(std::max(f / half / m_binHz, m_low), std::min(f * half / m_binHz, m_high));
}

// Bin k covers [k - 0.5, k + 0.5).
double BandPower::cumulative(double x) const {
    const double bins = static_cast<double>(m_sum.size() - 1);
    x = std::clamp(x, -0.5, bins - 0.5);
    // At the upper end x + 0.5 equals the number of bins, one too far for k + 1. Inside a bin the
    // sum grows linearly: x = 2.0 gives bins 0 and 1 and half of bin 2.
    const auto k = std::min(static_cast<std::size_t>(std::floor(x + 0.5)), m_sum.size() - 2);
    return m_sum[k] + (x - (static_cast<double>(k) - 0.5)) * (m_sum[k + 1] - m_sum[k]);
}

double BandPower::meanOver(double a, double b) const {
    // Cutting the band to its limits can leave it empty or reversed when f lies outside them. The
    // mean over one bin's width around `a` then stands in, which also avoids dividing by almost
    // nothing.
    if (b - a < 1e-9)
        return cumulative(a + 0.5) - cumulative(a - 0.5);
    return (cumulative(b) - cumulative(a)) / (b - a);
}

} // namespace tovin::fft
