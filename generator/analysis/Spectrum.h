#pragma once

#include <span>
#include <vector>

namespace tovin {

// The window a block is weighed with before its transform.
enum class SpectrumWindow {
    // Hann: the narrowest peak, but its skirts fall slowly (-95 dB at 27 bins from the tone), and
    // how far they reach depends on where the tone lies between two bins.
    Hann,
    // Kaiser, beta 16: a peak about two and a half times as wide, and nothing of a tone beyond
    // 5.2 bins from it above -122 dB, wherever it lies between the bins: a clean tone looks clean
    // down to what 16 bits can hold, and equal tones look alike.
    Kaiser16,
};

// The magnitude spectrum of one block of samples: windowed, real FFT (FFTW), each bin in dBFS,
// scaled so that a full-scale sine reads 0 dBFS in the bin of its frequency (a sine between two bins
// reads up to 1.4 dB less there with the Hann window, 0.6 dB with the Kaiser window: the scalloping).
class Spectrum {
public:
    explicit Spectrum(int size, SpectrumWindow window = SpectrumWindow::Hann);
    ~Spectrum();
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    int size() const { return m_size; }
    int binCount() const { return m_size / 2 + 1; }
    // The frequency of bin `k` at `sampleRate`.
    double binFrequency(int k, double sampleRate) const { return k * sampleRate / m_size; }

    // The first size() samples of `block` (missing ones are silence); returns binCount() levels.
    const std::vector<double>& analyse(std::span<const float> block);
    // The same, as power (amplitude squared, full scale 1.0) without the logarithm, for a caller
    // that gathers bins first and needs far fewer levels than bins.
    const std::vector<double>& analysePower(std::span<const float> block);

    // The block size for a sample rate: a power of two near a twelfth of a second, so the lowest
    // octaves of the logarithmic axis still get a few bins.
    static int sizeFor(int sampleRate);

private:
    int m_size;
    double* m_in;
    void* m_out;  // fftw_complex*
    void* m_plan; // fftw_plan
    std::vector<double> m_window;
    std::vector<double> m_levels;
    std::vector<double> m_power;
};

// The logarithmic frequency axis of the spectrum and the spectrogram: from 10 Hz to half the sample
// rate, positions 0 (lowest) to 1 (highest).
class LogFrequencyAxis {
public:
    static constexpr double kLowest = 10.0;

    explicit LogFrequencyAxis(double sampleRate);
    double highest() const { return m_high; }
    double position(double frequency) const;
    double frequency(double position) const;

    // The spectrum's bins gathered into `cells` equal steps of the axis, lowest first: each cell the
    // loudest bin within it, or where a cell is narrower than a bin, the level interpolated
    // between the bins around its centre.
    std::vector<double> cells(const std::vector<double>& binLevels, int fftSize, int cells) const;

private:
    double m_sampleRate;
    double m_high;
};

// The gathering of LogFrequencyAxis::cells worked out once for one sample rate, block size and
// number of cells, for a view that gathers many spectra the same way.
class LogCellMap {
public:
    LogCellMap() = default;
    LogCellMap(double sampleRate, int fftSize, int cells);
    bool fits(double sampleRate, int fftSize, int cells) const {
        return sampleRate == m_rate && fftSize == m_fftSize && cells == static_cast<int>(m_cells.size());
    }
    void apply(const std::vector<double>& binLevels, std::vector<double>& out) const;
    // From Spectrum::analysePower: the bins gathered as power, each cell then in dBFS.
    void applyPower(const std::vector<double>& binPower, std::vector<double>& out) const;

private:
    struct Cell {
        int first, last; // bins within the cell; first > last: interpolate at k + f
        int k;
        double f;
    };
    double m_rate = 0;
    int m_fftSize = 0;
    std::vector<Cell> m_cells;
};

} // namespace tovin
