/*
 * Measures how strong each frequency in a block of sound is and gathers the result onto a
 * logarithmic axis. Spectrum weighs the block with its window, runs the FFT and gives one value
 * per bin, as power or in dBFS. LogCellMap works out once which bins belong to each cell of a
 * LogFrequencyAxis, then apply gathers levels and applyPower gathers powers. A map fits one block
 * size only: bins from a Spectrum of another size come out as silence.
 */
#include "Spectrum.h"

#include "SignalLevels.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovin {

namespace {

// The modified Bessel function of the first kind and order 0, by its series.
double besselI0(double x) {
    // Each term is the one before times (x / 2k) squared. For x = 16 the terms grow until k = 8
    // and then shrink; the sum ends once a term is too small to change a double.
    double sum = 1, term = 1;
    for (int k = 1; k < 500 && term > 1e-17 * sum; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

double windowAt(SpectrumWindow window, int i, int size) {
    switch (window) {
    case SpectrumWindow::Kaiser16: {
        constexpr double beta = 16;
        // r runs from -1 at the first sample to 0 in the middle, where the window reaches 1.
        const double r = 2.0 * i / size - 1.0;
        return besselI0(beta * std::sqrt(std::max(0.0, 1 - r * r))) / besselI0(beta);
    }
    case SpectrumWindow::Hann:
        break;
    }
    // Periodic.
    return 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / size);
}

} // namespace

Spectrum::Spectrum(int size, SpectrumWindow window)
    : m_size(std::max(16, size)), m_in(fftw_alloc_real(static_cast<std::size_t>(m_size))),
      m_out(fftw_alloc_complex(static_cast<std::size_t>(m_size / 2 + 1))),
      m_window(static_cast<std::size_t>(m_size)), m_levels(static_cast<std::size_t>(binCount())) {
    // The plan keeps the addresses of m_in and m_out, so both must live, unmoved, as long as it
    // does. FFTW_ESTIMATE chooses a plan without trial transforms.
    m_plan = fftw_plan_dft_r2c_1d(m_size, m_in, static_cast<fftw_complex*>(m_out), FFTW_ESTIMATE);
    // The window's sum sets the scale of a sine's bin.
    double sum = 0;
    // A Hann window of 4096 sums to 2048, so a full-scale sine would give 1024 in its bin; the
    // factor 2 / sum brings that to 1.0, or 0 dBFS.
    for (int i = 0; i < m_size; ++i) {
        m_window[static_cast<std::size_t>(i)] = windowAt(window, i, m_size);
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

// The returned vector is a member that the next call of analysePower or analyse overwrites.
const std::vector<double>& Spectrum::analysePower(std::span<const float> block) {
    for (int i = 0; i < m_size; ++i) {
        const auto u = static_cast<std::size_t>(i);
        m_in[u] = u < block.size() ? block[u] * m_window[u] : 0.0;
    }
    fftw_execute(static_cast<fftw_plan>(m_plan));
    const auto* out = static_cast<const fftw_complex*>(m_out);
    m_power.resize(static_cast<std::size_t>(binCount()));
    for (int k = 0; k < binCount(); ++k) {
        // A constant 1.0 comes out as amplitude 2 under the sine's scale, so power 4; the quarter
        // below makes it 1.
        double power = out[k][0] * out[k][0] + out[k][1] * out[k][1];
        // The two bins without a mirror image hold the whole amplitude already.
        if (k == 0 || k == m_size / 2)
            power *= 0.25;
        m_power[static_cast<std::size_t>(k)] = power;
    }
    return m_power;
}

const std::vector<double>& Spectrum::analyse(std::span<const float> block) {
    analysePower(block);
    for (std::size_t k = 0; k < m_power.size(); ++k)
        m_levels[k] = toDbfs(std::sqrt(m_power[k]));
    return m_levels;
}

int Spectrum::sizeFor(int sampleRate) {
    // 48000 / 12 is 4000, so the size is 4096; 8000 Hz gives 1024. Low rates stop at 256.
    int size = 256;
    while (size < sampleRate / 12)
        size *= 2;
    return size;
}

// The top is at least twice kLowest, so the logarithm that position divides by is never zero.
LogFrequencyAxis::LogFrequencyAxis(double sampleRate)
    : m_sampleRate(sampleRate), m_high(std::max(kLowest * 2, sampleRate / 2)) {}

double LogFrequencyAxis::position(double frequency) const {
    return std::log(frequency / kLowest) / std::log(m_high / kLowest);
}

double LogFrequencyAxis::frequency(double position) const {
    return kLowest * std::pow(m_high / kLowest, position);
}

std::vector<double> LogFrequencyAxis::cells(const std::vector<double>& binLevels, int fftSize,
                                            int cells) const {
    std::vector<double> out;
    LogCellMap(m_sampleRate, fftSize, cells).apply(binLevels, out);
    return out;
}

LogCellMap::LogCellMap(double sampleRate, int fftSize, int cells) : m_rate(sampleRate), m_fftSize(fftSize) {
    if (fftSize <= 0 || cells <= 0)
        return;
    const LogFrequencyAxis axis(sampleRate);
    const int bins = fftSize / 2 + 1;
    const double binWidth = sampleRate / fftSize;
    for (int c = 0; c < cells; ++c) {
        // Cell edges in bins, usually fractional. At 48 kHz with 2048 samples and 240 cells, the
        // lowest cell spans 0.427 to 0.441: first is 1 and last 0, so no bin lies inside and it
        // interpolates.
        const double lo = axis.frequency(static_cast<double>(c) / cells) / binWidth;
        const double hi = axis.frequency(static_cast<double>(c + 1) / cells) / binWidth;
        Cell cell{static_cast<int>(std::ceil(lo)), std::min(bins - 1, static_cast<int>(std::floor(hi))), 0,
                  0};
        // The geometric mean is the middle on a logarithmic axis. k stops one short of the last
        // bin, so that k + 1 is a bin too.
        const double centre = std::sqrt(lo * hi);
        cell.k = std::clamp(static_cast<int>(centre), 0, bins - 2);
        cell.f = std::clamp(centre - cell.k, 0.0, 1.0);
        m_cells.push_back(cell);
    }
}

void LogCellMap::applyPower(const std::vector<double>& binPower, std::vector<double>& out) const {
    out.assign(m_cells.size(), kSilenceDb);
    if (static_cast<int>(binPower.size()) != m_fftSize / 2 + 1)
        return;
    for (std::size_t c = 0; c < m_cells.size(); ++c) {
        const Cell& cell = m_cells[c];
        // Comparing powers finds the same loudest bin as comparing levels, with one logarithm per
        // cell.
        double power = 0;
        if (cell.first <= cell.last) {
            for (int k = cell.first; k <= cell.last; ++k)
                power = std::max(power, binPower[static_cast<std::size_t>(k)]);
        } else {
            power = binPower[static_cast<std::size_t>(cell.k)] * (1 - cell.f) +
                    binPower[static_cast<std::size_t>(cell.k + 1)] * cell.f;
        }
        out[c] = toDbfs(std::sqrt(power));
    }
}

void LogCellMap::apply(const std::vector<double>& binLevels, std::vector<double>& out) const {
    out.assign(m_cells.size(), kSilenceDb);
    if (static_cast<int>(binLevels.size()) != m_fftSize / 2 + 1)
        return;
    for (std::size_t c = 0; c < m_cells.size(); ++c) {
        const Cell& cell = m_cells[c];
        double level = kSilenceDb;
        if (cell.first <= cell.last) {
            for (int k = cell.first; k <= cell.last; ++k)
                level = std::max(level, binLevels[static_cast<std::size_t>(k)]);
        } else {
            // Interpolates in dB, where applyPower mixes powers: halfway between 0 and -40 dBFS
            // this gives -20, applyPower about -3.
            level = binLevels[static_cast<std::size_t>(cell.k)] * (1 - cell.f) +
                    binLevels[static_cast<std::size_t>(cell.k + 1)] * cell.f;
        }
        out[c] = level;
    }
}

} // namespace tovin
