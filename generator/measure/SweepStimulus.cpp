#include "SweepStimulus.h"

#include "RecordedSamples.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovin {

namespace {

constexpr double kHighestStart = 10.0; // Hz: the sweep starts at or below, an octave under 20 Hz
constexpr double kEndOfFs = 0.48;
constexpr double kFadeOutFromFs = 0.465;

// f1 with f1 T / ln(f2 / f1) = k: the rate L = k / f1 then fits the length exactly.
double startFor(int k, double seconds, double f2) {
    double low = 1e-3, high = kHighestStart * 4;
    for (int i = 0; i < 200; ++i) {
        const double f = 0.5 * (low + high);
        (f * seconds - k * std::log(f2 / f) < 0 ? low : high) = f;
    }
    return 0.5 * (low + high);
}

// Mono samples of full scale 1.0 as the output plays them, rounded to the encoding's steps.
std::vector<std::uint8_t> encoded(const std::vector<double>& samples, SampleEncoding encoding) {
    const PcmFormat format(encoding, 1);
    std::vector<std::uint8_t> bytes(samples.size() * static_cast<std::size_t>(format.frameBytes()));
    for (std::size_t i = 0; i < samples.size(); ++i)
        format.setUnit(bytes.data() + i * static_cast<std::size_t>(format.frameBytes()), samples[i]);
    return bytes;
}

double raisedCosine(double t) {
    return 0.5 - 0.5 * std::cos(std::numbers::pi * std::clamp(t, 0.0, 1.0));
}

} // namespace

SweepStimulus::SweepStimulus(const SweepSettings& settings) : m_settings(settings) {
    const double fs = settings.sampleRate;
    const double seconds = settings.seconds;
    m_f2 = kEndOfFs * fs;
    const int k =
        std::max(1, static_cast<int>(std::floor(kHighestStart * seconds / std::log(m_f2 / kHighestStart))));
    m_f1 = startFor(k, seconds, m_f2);
    m_rate = k / m_f1;
    // The generator's level steps: 100 is full scale (32767 of 32768 at 16 bit), each step 1 dB.
    m_amplitude = 32767.0 / 32768.0 * std::pow(10.0, (settings.level - 100) / 20.0);

    const std::int64_t frames = sweepFramesFor(settings);
    m_leadIn = std::llround(kLeadInSeconds * fs);
    m_tail = std::llround(kTailSeconds * fs);
    const double fadeIn = m_rate * std::log(std::sqrt(2.0));
    const double fadeOut = m_rate * std::log(m_f2 / (kFadeOutFromFs * fs));
    std::vector<double> exact(static_cast<std::size_t>(frames));
    for (std::int64_t n = 0; n < frames; ++n) {
        const double t = n / fs;
        const double phase = 2 * std::numbers::pi * k * std::expm1(t / m_rate);
        const double envelope = raisedCosine(t / fadeIn) * raisedCosine((seconds - t) / fadeOut);
        exact[static_cast<std::size_t>(n)] = m_amplitude * envelope * std::sin(phase);
    }
    // What is analysed is what is played: the sweep as the output's steps round it.
    const std::vector<std::uint8_t> bytes = encoded(exact, settings.encoding);
    appendRecordedChannel(bytes.data(), exact.size(), RecordingLayout::of(PcmFormat(settings.encoding, 1)), 0,
                          m_sweep);
}

std::int64_t SweepStimulus::sweepFramesFor(const SweepSettings& settings) {
    return static_cast<std::int64_t>(settings.seconds) * settings.sampleRate;
}

std::int64_t SweepStimulus::framesFor(const SweepSettings& settings) {
    return std::llround(kLeadInSeconds * settings.sampleRate) + sweepFramesFor(settings) +
           std::llround(kTailSeconds * settings.sampleRate);
}

std::vector<std::uint8_t> SweepStimulus::pcm() const {
    std::vector<double> all(static_cast<std::size_t>(totalFrames()), 0.0);
    std::copy(m_sweep.begin(), m_sweep.end(), all.begin() + m_leadIn);
    return encoded(all, m_settings.encoding);
}

double SweepStimulus::lowestReported() const {
    return std::max(20.0, 2 * m_f1);
}

double SweepStimulus::highestReported() const {
    return std::min(20000.0, 0.45 * m_settings.sampleRate);
}

} // namespace tovin
