#include "ResponseAnalysis.h"

#include "RealTransforms.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>

namespace tovin {

namespace {

using namespace fft;

constexpr double kSilentPeak = 1e-4;         // -80 dBFS: nothing reached the capture device
constexpr double kLeastResponseToNoise = 30; // dB: below, what was found may be noise
constexpr double kLeftSeconds = 0.010;       // the response's window before its peak
constexpr double kRightSeconds = 0.5;        // and after it
constexpr double kLeastTailSeconds = 0.02;   // the recording must go on this long after the sweep
constexpr double kEpsilon = 1e-10;           // the inverse's regularisation, relative to its peak
constexpr double kKernelFloor = 1e-6;        // the band-limiting kernel outside the band (-120 dB)

double raisedCosine(double t) {
    return 0.5 - 0.5 * std::cos(std::numbers::pi * std::clamp(t, 0.0, 1.0));
}

// The band the response is taken in: 1 from an octave above the sweep's start to just above the
// band reported, falling as a raised cosine to nothing at the sweep's start and its end. The wider
// the fall at the top, the shorter the ringing it gives the impulse response.
double bandKernel(double f, const SweepStimulus& stimulus) {
    const double f1 = stimulus.startFrequency(), f2 = stimulus.endFrequency();
    const double top = std::min(1.02 * stimulus.highestReported(), 0.465 * stimulus.sampleRate());
    if (f <= f1 || f >= f2)
        return 0.0;
    const double low = raisedCosine(std::log2(f / f1));
    const double high = f <= top ? 1.0 : raisedCosine((f2 - f) / (f2 - top));
    return low * high;
}

// Where that kernel passes at least half: what a smoothed level may average over.
std::pair<double, double> passband(const SweepStimulus& stimulus) {
    const double top = std::min(1.02 * stimulus.highestReported(), 0.465 * stimulus.sampleRate());
    return {stimulus.startFrequency() * std::numbers::sqrt2, 0.5 * (top + stimulus.endFrequency())};
}

// The same kernel as a minimum-phase filter: whatever it spreads lies after the response's peak,
// inside the window, instead of before it where the window would cut it off.
struct Kernel {
    ComplexBuffer spectrum;
    std::int64_t peak = 0; // where its impulse response peaks: the arrival lies that much earlier
    // Its impulse response from -kLeftSeconds to kRightSeconds, lag 0 at `zero`.
    std::vector<double> around;
    std::int64_t zero = 0;
};

Kernel minimumPhaseKernel(const Transforms& fft, const SweepStimulus& stimulus) {
    const std::int64_t n = fft.size(), bins = fft.bins();
    ComplexBuffer kernel = fft.spectrum();
    RealBuffer cepstrum = fft.real();
    const double binHz = static_cast<double>(stimulus.sampleRate()) / static_cast<double>(n);
    for (std::int64_t k = 0; k < bins; ++k)
        put(kernel.get(), k, std::log(std::max(bandKernel(k * binHz, stimulus), kKernelFloor)));
    fft.backward(kernel.get(), cepstrum.get());
    // The real cepstrum folded onto positive times.
    for (std::int64_t i = 1; i < n; ++i)
        cepstrum[i] = i < (n + 1) / 2 ? 2 * cepstrum[i] : (2 * i == n ? cepstrum[i] : 0.0);
    for (std::int64_t i = 0; i < n; ++i)
        cepstrum[i] /= static_cast<double>(n);
    fft.forward(cepstrum.get(), kernel.get());
    for (std::int64_t k = 0; k < bins; ++k)
        put(kernel.get(), k, std::exp(at(kernel.get(), k)) / static_cast<double>(n));
    ComplexBuffer copy = fft.spectrum();
    std::memcpy(copy.get(), kernel.get(), sizeof(fftw_complex) * static_cast<std::size_t>(bins));
    fft.backward(copy.get(), cepstrum.get());
    for (std::int64_t k = 0; k < bins; ++k)
        put(kernel.get(), k, at(kernel.get(), k) * static_cast<double>(n));
    Kernel out{std::move(kernel), 0, {}, 0};
    for (std::int64_t i = 1; i < n / 2; ++i)
        if (std::abs(cepstrum[i]) > std::abs(cepstrum[out.peak]))
            out.peak = i;
    const auto fs = static_cast<double>(stimulus.sampleRate());
    out.zero = static_cast<std::int64_t>(kLeftSeconds * fs) + 1;
    const std::int64_t after = static_cast<std::int64_t>(kRightSeconds * fs) + 1;
    for (std::int64_t lag = -out.zero; lag < after; ++lag)
        out.around.push_back(cepstrum[((lag % n) + n) % n]);
    return out;
}

// A window that is 1 from half its left part to 0.8 of its right part, with raised-cosine edges.
double windowAt(std::int64_t n, std::int64_t left, std::int64_t right) {
    double w = 1.0;
    if (left > 0 && n < -left / 2)
        w *= raisedCosine(static_cast<double>(n + left) / (0.5 * static_cast<double>(left)));
    const double fall = 0.8 * static_cast<double>(right);
    if (static_cast<double>(n) > fall)
        w *= raisedCosine((static_cast<double>(right) - static_cast<double>(n)) /
                          (0.2 * static_cast<double>(right)));
    return w;
}

// Levels as the CSV can write them: nothing below this, however small (or zero) the amplitude.
constexpr double kFloorDb = -400;

double decibels(double amplitude) {
    return amplitude > 0 ? std::max(20 * std::log10(amplitude), kFloorDb) : kFloorDb;
}

double powerDecibels(double power) {
    return power > 0 ? std::max(10 * std::log10(power), kFloorDb) : kFloorDb;
}

std::string seconds(double s) {
    return germanNumber(s, s < 10 ? 2 : 1) + " s";
}

AnalysisOutcome refuse(std::string why) {
    return {std::nullopt, std::move(why)};
}

// One window of the impulse response (`h`, whole lags of length n) around `centre`: its taps from
// -left to right, and its spectrum, with the sample at `centre` as time zero.
struct WindowedResponse {
    std::vector<double> taps;
    ComplexBuffer spectrum;
};

template <typename Lag>
WindowedResponse windowAround(const Transforms& fft, const Lag& valueAt, std::int64_t centre,
                              std::int64_t left, std::int64_t right) {
    const std::int64_t n = fft.size();
    WindowedResponse out;
    out.taps.resize(static_cast<std::size_t>(left + right));
    RealBuffer placed = fft.real();
    std::fill(placed.get(), placed.get() + n, 0.0);
    for (std::int64_t i = -left; i < right; ++i) {
        const double v = valueAt(centre + i) * windowAt(i, left, right);
        out.taps[static_cast<std::size_t>(i + left)] = v;
        placed[(i + n) % n] = v;
    }
    out.spectrum = fft.spectrum();
    fft.forward(placed.get(), out.spectrum.get());
    return out;
}

} // namespace

std::uint64_t analysisBytes(std::int64_t recordFrames, std::int64_t sweepFrames) {
    const auto n = static_cast<std::uint64_t>(fft::fastSize(recordFrames + sweepFrames));
    // Four buffers of the transform's size at once, two sums of bins, the recording and the sweep.
    return 48 * n + 8 * static_cast<std::uint64_t>(recordFrames + sweepFrames) + (1u << 20);
}

AnalysisOutcome analyseRecording(const Recording& recording, const SweepStimulus& stimulus) {
    const double fs = recording.sampleRate;
    const auto& y = recording.samples;
    const auto recorded = static_cast<std::int64_t>(y.size());
    const std::int64_t sweepFrames = stimulus.sweepFrames();
    const auto leastTail = static_cast<std::int64_t>(kLeastTailSeconds * fs);
    if (recording.sampleRate != stimulus.sampleRate())
        return refuse("Die Aufnahme hat " + std::to_string(recording.sampleRate) +
                      " Abtastwerte/s, der Sweep " + std::to_string(stimulus.sampleRate()));
    if (recorded < sweepFrames + leastTail)
        return refuse("Die Aufnahme ist zu kurz: " + seconds(recorded / fs) + ", allein der Sweep dauert " +
                      seconds(sweepFrames / fs));

    double peak = 0;
    std::int64_t clipped = 0;
    for (const double v : y) {
        peak = std::max(peak, std::abs(v));
        if (v >= recording.clipLevel || v <= -1.0)
            ++clipped;
    }
    if (peak < kSilentPeak)
        return refuse("Die Aufnahme ist still (" +
                      (peak > 0 ? "Spitzenpegel " + germanNumber(decibels(peak), 1) + " dBFS"
                                : std::string("nichts als Nullen")) +
                      "): am Aufnahmegerät kommt nichts an");
    if (clipped > 0)
        return refuse("Die Aufnahme ist übersteuert: " + std::to_string(clipped) +
                      " Abtastwerte erreichen die Vollaussteuerung. Bitte den Pegel senken");

    // The deconvolution, over lags from -(sweep) to the recording's end without wrapping round.
    const Transforms fft(fastSize(recorded + sweepFrames));
    const std::int64_t n = fft.size(), bins = fft.bins();
    const double binHz = fs / static_cast<double>(n);
    const std::vector<double> grid = responseGrid(stimulus.lowestReported(), stimulus.highestReported());

    Kernel band = minimumPhaseKernel(fft, stimulus);
    ComplexBuffer& kernel = band.spectrum;

    RealBuffer h = fft.real();
    ComplexBuffer inverse = fft.spectrum();
    {
        const auto& x = stimulus.sweep();
        std::fill(h.get(), h.get() + n, 0.0);
        std::copy(x.begin(), x.end(), h.get());
        fft.forward(h.get(), inverse.get());
        double largest = 0;
        for (std::int64_t k = 0; k < bins; ++k)
            largest = std::max(largest, std::norm(at(inverse.get(), k)));
        const double epsilon = kEpsilon * largest;
        for (std::int64_t k = 0; k < bins; ++k) {
            const Complex xk = at(inverse.get(), k);
            put(inverse.get(), k,
                at(kernel.get(), k) * std::conj(xk) / ((std::norm(xk) + epsilon) * static_cast<double>(n)));
        }
        ComplexBuffer& product = kernel; // no longer needed as such
        std::fill(h.get(), h.get() + n, 0.0);
        std::copy(y.begin(), y.end(), h.get());
        fft.forward(h.get(), product.get());
        for (std::int64_t k = 0; k < bins; ++k)
            put(product.get(), k, at(product.get(), k) * at(inverse.get(), k));
        fft.backward(product.get(), h.get());
    }
    kernel.reset();
    inverse.reset();

    // The arrival: the impulse response's peak, as a lag (negative ones lie at the end).
    std::int64_t peakIndex = 0;
    for (std::int64_t i = 1; i < n; ++i)
        if (std::abs(h[i]) > std::abs(h[peakIndex]))
            peakIndex = i;
    const std::int64_t arrival = (peakIndex >= n - sweepFrames ? peakIndex - n : peakIndex) - band.peak;
    const double rate = stimulus.sweepRate() * fs; // L in frames

    // What the impulse response holds where neither the response nor a low harmonic lies.
    double noise = 0;
    std::int64_t noiseCount = 0;
    for (std::int64_t lag = arrival - sweepFrames * 9 / 10;
         lag < arrival - static_cast<std::int64_t>(rate * std::log(8.0)); ++lag) {
        const double v = h[((lag % n) + n) % n];
        noise += v * v;
        ++noiseCount;
    }
    const double responsePeak = std::abs(h[peakIndex]);
    const double noiseRms = noiseCount > 0 ? std::sqrt(noise / static_cast<double>(noiseCount)) : 0.0;
    const double responseToNoise =
        noiseRms > 0 ? decibels(responsePeak / noiseRms) : std::numeric_limits<double>::infinity();
    if (responseToNoise < kLeastResponseToNoise)
        return refuse("In der Aufnahme ist kein Sweep zu finden (die Antwort liegt nur " +
                      germanNumber(responseToNoise, 1) + " dB über dem Rauschen)");
    if (arrival < 0)
        return refuse("Die Aufnahme beginnt erst, als der Sweep schon läuft (" +
                      germanNumber(-1000.0 * static_cast<double>(arrival) / fs, 1) + " ms zu spät)");
    const std::int64_t after = recorded - arrival - sweepFrames;
    if (after < leastTail)
        return refuse("Die Aufnahme endet zu früh: " +
                      (after < 0 ? "vor dem Ende des Sweeps"
                                 : "nur " + germanNumber(1000.0 * static_cast<double>(after) / fs, 1) +
                                       " ms nach dem Sweep"));

    FrequencyResponse response;
    response.sampleRate = recording.sampleRate;
    response.latencyFrames = arrival - stimulus.leadInFrames() - recording.playbackStart;
    response.recordingPeakDb = decibels(peak);
    response.responseToNoiseDb = responseToNoise;
    {
        const std::int64_t quiet = arrival - static_cast<std::int64_t>(kLeftSeconds * fs);
        if (quiet >= leastTail) {
            double sum = 0;
            for (std::int64_t i = 0; i < quiet; ++i)
                sum += y[static_cast<std::size_t>(i)] * y[static_cast<std::size_t>(i)];
            response.noiseFloorDb = sum > 0 ? decibels(std::sqrt(sum / static_cast<double>(quiet)))
                                            : -std::numeric_limits<double>::infinity(); // digital silence
        }
    }

    const auto left = std::min(static_cast<std::int64_t>(kLeftSeconds * fs),
                               static_cast<std::int64_t>(0.25 * rate * std::numbers::ln2));
    const auto right = std::min(static_cast<std::int64_t>(kRightSeconds * fs), after);
    const auto lagOf = [&h, n](std::int64_t lag) { return h[((lag % n) + n) % n]; };
    WindowedResponse linear = windowAround(fft, lagOf, arrival, left, right);
    // The band-limiting kernel as the same window sees it, divided out: the window then costs a
    // delayed copy of the stimulus nothing, and a response that is short against it next to nothing.
    {
        const auto kernelAt = [&band](std::int64_t lag) {
            const std::int64_t i = lag + band.zero;
            return i >= 0 && i < static_cast<std::int64_t>(band.around.size())
                       ? band.around[static_cast<std::size_t>(i)]
                       : 0.0;
        };
        const WindowedResponse seen = windowAround(fft, kernelAt, 0, left, right);
        for (std::int64_t k = 0; k < bins; ++k) {
            const Complex kk = at(seen.spectrum.get(), k);
            if (std::abs(kk) > 0.05) // where the kernel lets the response through at all
                put(linear.spectrum.get(), k, at(linear.spectrum.get(), k) / kk);
        }
    }
    response.impulse = linear.taps;
    response.impulseStartMs = -1000.0 * static_cast<double>(left) / fs;
    const BandPower linearPower(linear.spectrum.get(), bins, binHz, passband(stimulus));

    response.frequencies = grid;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const Complex value = interpolated(linear.spectrum.get(), bins, grid[i] / binHz);
        response.levelDb.push_back(decibels(std::abs(value)));
        response.phaseDeg.push_back(std::arg(value) * 180.0 / std::numbers::pi);
    }
    response.smoothedDb[static_cast<int>(Smoothing::None)] = response.levelDb;
    for (const auto& [smoothing, fraction] :
         {std::pair{Smoothing::SixthOctave, 6}, std::pair{Smoothing::ThirdOctave, 3}})
        for (const double f : grid)
            response.smoothedDb[static_cast<int>(smoothing)].push_back(
                powerDecibels(linearPower.around(f, fraction)));
    linear.spectrum.reset();

    for (int order = 2; order <= 5; ++order) {
        const auto centre = arrival - static_cast<std::int64_t>(std::llround(rate * std::log(order)));
        const auto before =
            std::min(left, static_cast<std::int64_t>(0.25 * rate * std::log((order + 1.0) / order)));
        const auto behind =
            std::min(right, static_cast<std::int64_t>(0.5 * rate * std::log(order / (order - 1.0))));
        const WindowedResponse harmonic = windowAround(fft, lagOf, centre, before, behind);
        const BandPower power(harmonic.spectrum.get(), bins, binHz, passband(stimulus));
        auto& curve = response.harmonicDb[static_cast<std::size_t>(order - 2)];
        for (const double f : grid)
            curve.push_back(order * f <= stimulus.highestReported() * (1 + 1e-9)
                                ? powerDecibels(power.around(order * f, 6)) -
                                      powerDecibels(linearPower.around(f, 6))
                                : std::numeric_limits<double>::quiet_NaN());
    }
    return {std::move(response), {}};
}

} // namespace tovin
