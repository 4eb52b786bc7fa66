#pragma once

#include <span>
#include <vector>

namespace tovin {

// The magnitude spectrum of one block of samples: Hann window, real FFT (FFTW), each bin in dBFS,
// scaled so that a full-scale sine reads 0 dBFS in the bin of its frequency (a sine between two bins
// reads up to 1.4 dB less there, the window's scalloping).
class Spectrum {
public:
    explicit Spectrum(int size);
    ~Spectrum();
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    int size() const { return m_size; }
    int binCount() const { return m_size / 2 + 1; }
    // The frequency of bin `k` at `sampleRate`.
    double binFrequency(int k, double sampleRate) const { return k * sampleRate / m_size; }

    // The first size() samples of `block` (missing ones are silence); returns binCount() levels.
    const std::vector<double>& analyse(std::span<const float> block);

    // The block size for a sample rate: a power of two near a twelfth of a second, so the lowest
    // octaves of the logarithmic axis still get a few bins.
    static int sizeFor(int sampleRate);

private:
    int m_size;
    double* m_in;
    void* m_out; // fftw_complex*
    void* m_plan; // fftw_plan
    std::vector<double> m_window;
    std::vector<double> m_levels;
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

} // namespace tovin
