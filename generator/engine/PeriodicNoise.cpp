#include "PeriodicNoise.h"

#include "Noise.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tovin {

namespace {

constexpr int kN = kPeriodicLength;
constexpr int kBins = kN / 2 + 1;
constexpr double kTwoPiD = 6.28318530717958647692;
// The peaks are limited to this many times the RMS in each round; after the last round, where the
// powers are set back, they lie below 1 / kRms (full scale at the full level).
constexpr double kPeakShare = 3.3;
constexpr int kRounds = 12;

using Spectrum = std::vector<std::complex<double>>;

// The real inverse and forward transforms of one period, with FFTW's deterministic planning.
class Transforms {
public:
    Transforms()
        : m_time(fftw_alloc_real(kN)), m_bins(fftw_alloc_complex(kBins)),
          m_inverse(fftw_plan_dft_c2r_1d(kN, m_bins, m_time, FFTW_ESTIMATE)),
          m_forward(fftw_plan_dft_r2c_1d(kN, m_time, m_bins, FFTW_ESTIMATE)) {}
    ~Transforms() {
        fftw_destroy_plan(m_inverse);
        fftw_destroy_plan(m_forward);
        fftw_free(m_time);
        fftw_free(m_bins);
    }
    Transforms(const Transforms&) = delete;
    Transforms& operator=(const Transforms&) = delete;

    void toTime(const Spectrum& bins, std::vector<double>& time) {
        for (int k = 0; k < kBins; ++k) {
            m_bins[k][0] = bins[k].real();
            m_bins[k][1] = bins[k].imag();
        }
        fftw_execute(m_inverse);
        time.assign(m_time, m_time + kN);
    }
    void toBins(const std::vector<double>& time, Spectrum& bins) {
        std::copy(time.begin(), time.end(), m_time);
        fftw_execute(m_forward);
        bins.resize(kBins);
        for (int k = 0; k < kBins; ++k)
            bins[k] = {m_bins[k][0], m_bins[k][1]};
    }

private:
    double* m_time;
    fftw_complex* m_bins;
    fftw_plan m_inverse;
    fftw_plan m_forward;
};

double magnitude(int k) {
    return k == 0 ? 0.0 : 1.0 / std::sqrt(static_cast<double>(k));
}

// Every bin back to its power, its phase kept (a bin the limiting emptied keeps its old phase).
void setPowers(Spectrum& bins, const Spectrum& before) {
    for (int k = 0; k < kBins; ++k) {
        const double a = std::abs(bins[k]);
        const std::complex<double> unit =
            a > 0.0 ? bins[k] / a : before[k] / std::max(std::abs(before[k]), 1e-300);
        bins[k] = k == kBins - 1 ? std::complex<double>(unit.real() < 0.0 ? -magnitude(k) : magnitude(k), 0.0)
                                 : unit * magnitude(k);
    }
}

void scaleToUnitRms(std::vector<double>& x) {
    double power = 0.0;
    for (double v : x)
        power += v * v;
    const double scale = 1.0 / std::sqrt(power / kN);
    for (double& v : x)
        v *= scale;
}

// The correlation over one period of two spectra of the same powers, up to a constant factor.
double correlation(const Spectrum& a, const Spectrum& b) {
    double sum = 0.0;
    for (int k = 1; k < kBins; ++k)
        sum += (k == kBins - 1 ? 1.0 : 2.0) * (a[k] * std::conj(b[k])).real();
    return sum;
}

// Turns the right channel's lowest bins, from the first on, until the correlation with the left is 0.
void decorrelate(const Spectrum& left, Spectrum& right) {
    for (int k = 1; k < kBins - 1; ++k) {
        const double own = 2.0 * (left[k] * std::conj(right[k])).real();
        const double others = correlation(left, right) - own;
        const double reach = 2.0 * std::norm(left[k]); // the most this bin can add either way
        // The angle between the two channels' phasors at k that makes the sum 0, or the nearest.
        const double c = std::clamp(-others / reach, -1.0, 1.0);
        right[k] = left[k] * std::polar(1.0, std::acos(c));
        if (std::fabs(others + reach * c) <= 1e-15 * reach)
            return;
    }
}

// Random phases, then rounds of limiting the peaks and setting the powers back; with a partner,
// each round also takes the correlation with it back to 0.
Spectrum lowCrest(NoiseRandom& random, Transforms& t, const Spectrum* partner) {
    Spectrum bins(kBins);
    for (int k = 1; k < kBins; ++k)
        bins[k] = std::polar(magnitude(k), kTwoPiD * random.uniform());
    bins[kBins - 1] = {random.uniform() < 0.5 ? -magnitude(kBins - 1) : magnitude(kBins - 1), 0.0};
    if (partner)
        decorrelate(*partner, bins);
    std::vector<double> x;
    for (int round = 0; round < kRounds; ++round) {
        t.toTime(bins, x);
        double power = 0.0;
        for (double v : x)
            power += v * v;
        const double limit = kPeakShare * std::sqrt(power / kN);
        for (double& v : x)
            v = std::clamp(v, -limit, limit);
        const Spectrum before = bins;
        t.toBins(x, bins);
        setPowers(bins, before);
        if (partner)
            decorrelate(*partner, bins);
    }
    return bins;
}

struct TablePair {
    std::array<std::vector<double>, 2> channel;
};

TablePair build(std::uint64_t seed) {
    Transforms t;
    NoiseRandom random;
    random.seed(seed ^ 0x7065726970696e6bULL);
    const Spectrum left = lowCrest(random, t, nullptr);
    const Spectrum right = lowCrest(random, t, &left);
    TablePair pair;
    t.toTime(left, pair.channel[0]);
    t.toTime(right, pair.channel[1]);
    scaleToUnitRms(pair.channel[0]);
    scaleToUnitRms(pair.channel[1]);
    return pair;
}

} // namespace

const double* periodicPinkTable(std::uint64_t seed, int channel) {
    // FFTW's planner is not reentrant; the tables are kept for the whole run.
    static std::mutex guard;
    static std::map<std::uint64_t, std::unique_ptr<TablePair>> tables;
    const std::lock_guard<std::mutex> lock(guard);
    std::unique_ptr<TablePair>& kept = tables[seed];
    if (!kept)
        kept = std::make_unique<TablePair>(build(seed));
    return kept->channel[channel == 0 ? 0 : 1].data();
}

} // namespace tovin
