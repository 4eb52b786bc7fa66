#include "Spectrum.h"

#include "SignalLevels.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovin {

Spectrum::Spectrum(int size)
    : m_size(std::max(16, size)), m_in(fftw_alloc_real(static_cast<std::size_t>(m_size))),
      m_out(fftw_alloc_complex(static_cast<std::size_t>(m_size / 2 + 1))),
      m_window(static_cast<std::size_t>(m_size)), m_levels(static_cast<std::size_t>(binCount())) {
    m_plan = fftw_plan_dft_r2c_1d(m_size, m_in, static_cast<fftw_complex*>(m_out), FFTW_ESTIMATE);
    // A periodic Hann window; its sum sets the scale of a sine's bin.
    double sum = 0;
    for (int i = 0; i < m_size; ++i) {
        m_window[static_cast<std::size_t>(i)] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / m_size);
        sum += m_window[static_cast<std::size_t>(i)];
    }
    // A sine of amplitude A gives |X| = A * sum / 2 in its bin.
    for (double& w : m_window)
        w *= 2.0 / sum;
}

Spectrum::~Spectrum() {
    fftw_destroy_plan(static_cast<fftw_plan>(m_plan));
    fftw_free(m_out);
    fftw_free(m_in);
}

const std::vector<double>& Spectrum::analyse(std::span<const float> block) {
    for (int i = 0; i < m_size; ++i) {
        const auto u = static_cast<std::size_t>(i);
        m_in[u] = u < block.size() ? block[u] * m_window[u] : 0.0;
    }
    fftw_execute(static_cast<fftw_plan>(m_plan));
    const auto* out = static_cast<const fftw_complex*>(m_out);
    for (int k = 0; k < binCount(); ++k) {
        double magnitude = std::hypot(out[k][0], out[k][1]);
        // The two bins without a mirror image hold the whole amplitude already.
        if (k == 0 || k == m_size / 2)
            magnitude *= 0.5;
        m_levels[static_cast<std::size_t>(k)] = toDbfs(magnitude);
    }
    return m_levels;
}

int Spectrum::sizeFor(int sampleRate) {
    int size = 256;
    while (size < sampleRate / 12)
        size *= 2;
    return size;
}

LogFrequencyAxis::LogFrequencyAxis(double sampleRate)
    : m_sampleRate(sampleRate), m_high(std::max(kLowest * 2, sampleRate / 2)) {}

double LogFrequencyAxis::position(double frequency) const {
    return std::log(frequency / kLowest) / std::log(m_high / kLowest);
}

double LogFrequencyAxis::frequency(double position) const {
    return kLowest * std::pow(m_high / kLowest, position);
}

std::vector<double> LogFrequencyAxis::cells(const std::vector<double>& binLevels, int fftSize, int cells) const {
    std::vector<double> out(static_cast<std::size_t>(std::max(0, cells)), kSilenceDb);
    const int bins = static_cast<int>(binLevels.size());
    if (bins == 0 || fftSize <= 0)
        return out;
    const double binWidth = m_sampleRate / fftSize;
    for (int c = 0; c < cells; ++c) {
        const double lo = frequency(static_cast<double>(c) / cells) / binWidth;
        const double hi = frequency(static_cast<double>(c + 1) / cells) / binWidth;
        const int first = static_cast<int>(std::ceil(lo));
        const int last = std::min(bins - 1, static_cast<int>(std::floor(hi)));
        double level = kSilenceDb;
        if (first <= last) {
            for (int k = first; k <= last; ++k)
                level = std::max(level, binLevels[static_cast<std::size_t>(k)]);
        } else {
            const double centre = std::sqrt(lo * hi);
            const int k = std::min(bins - 2, static_cast<int>(centre));
            const double f = std::clamp(centre - k, 0.0, 1.0);
            level = binLevels[static_cast<std::size_t>(k)] * (1 - f) + binLevels[static_cast<std::size_t>(k + 1)] * f;
        }
        out[static_cast<std::size_t>(c)] = level;
    }
    return out;
}

} // namespace tovin
