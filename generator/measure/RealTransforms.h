#pragma once

#include <fftw3.h>

#include <complex>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// What the measurement's analysis does with spectra (FFTW): real transforms of one size, their
// buffers, and bands of power read from a spectrum.
namespace tovin::fft {

using Complex = std::complex<double>;

struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
using RealBuffer = std::unique_ptr<double[], FftwFree>;
using ComplexBuffer = std::unique_ptr<fftw_complex[], FftwFree>;

// The smallest 2^a 3^b 5^c not below n: FFTW is fast at such sizes.
std::int64_t fastSize(std::int64_t n);

// One real transform size with its two plans; any buffers of the size can be transformed.
class Transforms {
public:
    explicit Transforms(std::int64_t n);
    ~Transforms();
    Transforms(const Transforms&) = delete;
    Transforms& operator=(const Transforms&) = delete;

    std::int64_t size() const { return m_n; }
    std::int64_t bins() const { return m_n / 2 + 1; }
    RealBuffer real() const;
    ComplexBuffer spectrum() const;
    void forward(double* in, fftw_complex* out) const;
    // Overwrites `in`; the result is not divided by the size.
    void backward(fftw_complex* in, double* out) const;

private:
    std::int64_t m_n;
    fftw_plan m_forward;
    fftw_plan m_backward;
};

inline Complex at(const fftw_complex* s, std::int64_t k) {
    return {s[k][0], s[k][1]};
}

inline void put(fftw_complex* s, std::int64_t k, Complex v) {
    s[k][0] = v.real();
    s[k][1] = v.imag();
}

// A spectrum read between its bins, at `bin` (fractional).
Complex interpolated(const fftw_complex* s, std::int64_t bins, double bin);

// The power of a spectrum summed bin by bin, so that any band's mean is two look-ups.
class BandPower {
public:
    // Bands reach no further than `within` (Hz): the spectrum holds the response only there.
    BandPower(const fftw_complex* s, std::int64_t bins, double binHz, std::pair<double, double> within);
    // The mean power over a 1/`fraction` octave centred on `f` (the bin's own with no fraction).
    double around(double f, int fraction) const;

private:
    double cumulative(double x) const;
    double meanOver(double a, double b) const;

    double m_binHz;
    double m_low, m_high; // in bins
    std::vector<double> m_sum;
};

} // namespace tovin::fft
