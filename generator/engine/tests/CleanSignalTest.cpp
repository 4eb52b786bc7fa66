// The clean-signal options measured on the fill's output: aliasing of the band-limited square and
// triangle, the spectral splatter of ramped edges, level glides and exact lengths at the fill.
#include "EngineFixture.h"
#include "SampleSynth.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace tovin::test {
namespace {

struct Tone {
    std::string bandwidth = "24000";
    int wave = 0; // 0 sine, 1 square, 2 triangle
    std::string frequency = "1000";
    std::string seconds = "1";
    std::string pulses = "0";
    std::string duty = "50";
    bool loop = false;
    std::string finalFrequency; // a linear sweep from `frequency` when set
};

class CleanSignal : public EngineTest {
protected:
    // Switches the tone on as the output does and collects what the fill gives, buffer by buffer,
    // until it ends or `limit` samples are there.
    std::vector<double> play(const Tone& t, const SignalOptions& options, std::size_t limit,
                             int bufferBytes = 16384) {
        fields.setBandwidthText(t.bandwidth);
        fields.setWaveFormIndex(t.wave);
        fields.setText(ToneText::fEdit, t.frequency);
        fields.setText(ToneText::fInit, t.frequency);
        // A constant tone's final frequency is only checked: the tone's own is allowed wherever it is.
        fields.setText(ToneText::fFinal, t.finalFrequency.empty() ? t.frequency : t.finalFrequency);
        fields.setActivePage(t.finalFrequency.empty() ? TonePage::Constant : TonePage::Sweep);
        fields.setText(ToneText::Duration, t.seconds);
        fields.setText(ToneText::Amplitude, "100");
        fields.setText(ToneText::Pulses, t.pulses);
        fields.setText(ToneText::DutyCycle, t.duty);
        fields.setChecked(ToneCheck::chkLoop, t.loop);
        fields.setSignalOptions(options);
        recompute();
        beginTone(state, 4);
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bufferBytes));
        std::vector<double> samples;
        while (samples.size() < limit) {
            int size = bufferBytes;
            const bool more =
                AudioOut1FillBuffer(state, fields, SampleEncoding::Signed16, buffer.data(), size);
            for (int i = 0; i + 1 < size; i += 2)
                samples.push_back(static_cast<std::int16_t>(buffer[i] | (buffer[i + 1] << 8)) / 32767.0);
            if (!more)
                break;
        }
        if (samples.size() > limit)
            samples.resize(limit);
        return samples;
    }
};

// Amplitude spectrum (1.0 = a full-scale sine) of `x` under `window`, zero-padded to `n` points.
std::vector<double> spectrum(const std::vector<double>& x, const std::vector<double>& window, std::size_t n) {
    std::vector<double> in(n, 0.0);
    double sum = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        in[i] = x[i] * window[i];
        sum += window[i];
    }
    std::vector<fftw_complex> out(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    std::vector<double> amplitude(n / 2 + 1);
    for (std::size_t k = 0; k < amplitude.size(); ++k)
        amplitude[k] = 2.0 * std::hypot(out[k][0], out[k][1]) / sum;
    return amplitude;
}

// Amplitude of the component at exactly `ratio` cycles per sample, under `window`.
double amplitudeAt(const std::vector<double>& x, const std::vector<double>& window, double ratio) {
    double re = 0.0, im = 0.0, sum = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double arg = 2.0 * M_PI * ratio * static_cast<double>(i);
        re += x[i] * window[i] * std::cos(arg);
        im += x[i] * window[i] * std::sin(arg);
        sum += window[i];
    }
    return 2.0 * std::hypot(re, im) / sum;
}

double dB(double amplitude) {
    return 20.0 * std::log10(std::max(amplitude, 1e-20));
}

// Kaiser window with beta 20: side lobes below -150 dB, so a full-scale harmonic cannot hide or
// fake a component at -100 dBFS.
std::vector<double> kaiser(std::size_t n) {
    const double beta = 20.0;
    std::vector<double> w(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double r = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1.0;
        w[i] = std::cyl_bessel_i(0.0, beta * std::sqrt(1.0 - r * r)) / std::cyl_bessel_i(0.0, beta);
    }
    return w;
}

// Four-term Blackman-Harris window.
std::vector<double> blackmanHarris(std::size_t n) {
    std::vector<double> w(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1);
        w[i] = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    }
    return w;
}

// The strongest component that is no harmonic of f0 (every bin farther than the window's main lobe
// from each multiple of f0 below fs / 2), in dBFS.
double strongestNonHarmonic(const std::vector<double>& amplitude, double binHz, double f0, double fs) {
    const double guard = 12.0 * binHz;
    double worst = 0.0;
    for (std::size_t k = 1; k < amplitude.size(); ++k) {
        const double f = static_cast<double>(k) * binHz;
        const double nearest = std::max(1.0, std::round(f / f0)) * f0;
        if (std::fabs(f - nearest) <= guard && nearest < fs / 2.0)
            continue;
        if (f <= guard) // the window's own main lobe at 0 Hz
            continue;
        worst = std::max(worst, amplitude[k]);
    }
    return dB(worst);
}

TEST_F(CleanSignal, BandLimitedSquareAndTriangleHaveNoAliases) {
    constexpr std::size_t kPoints = 1 << 17;
    const struct {
        int wave;
        std::string bandwidth;
        std::string frequency;
        bool bandLimited;
        double limitDb; // the strongest non-harmonic component is at most this (or, plain, above it)
    } cases[] = {
        {1, "24000", "23.7", true, -100.0},
        {1, "24000", "1000.3", true, -100.0},
        {1, "24000", "7010", true, -100.0},
        {1, "24000", "11986.3", true, -100.0},
        {1, "48000", "23.7", true, -100.0},
        {1, "48000", "7010", true, -100.0},
        {1, "48000", "23986.3", true, -100.0},
        {2, "24000", "23.7", true, -100.0},
        {2, "24000", "7010", true, -100.0},
        {2, "24000", "11986.3", true, -100.0},
        {2, "48000", "1000.3", true, -100.0},
        {2, "48000", "23986.3", true, -100.0},
        // Near half the rate only the harmonics fade: the fundamental keeps the set level.
        {1, "5512.5", "5000", true, -100.0},
        {1, "5512.5", "5292", true, -100.0},
        {1, "5512.5", "5512", true, -100.0},
        {1, "11025", "10600", true, -100.0},
        {2, "5512.5", "5000", true, -100.0},
        {2, "5512.5", "5512", true, -100.0},
        {2, "11025", "10600", true, -100.0},
        // The plain waves fold back: the measurement sees it.
        {1, "24000", "7010", false, -20.0},
        {2, "24000", "7010", false, -40.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("wave " + std::to_string(c.wave) + ", bandwidth " + c.bandwidth + ", " + c.frequency +
                     " Hz" + (c.bandLimited ? ", band-limited" : ", plain"));
        Tone t;
        t.bandwidth = c.bandwidth;
        t.wave = c.wave;
        t.frequency = c.frequency;
        t.loop = true;
        SignalOptions options;
        options.bandLimited = c.bandLimited;
        options.exactLength = !c.bandLimited; // only to take the clean fill for the plain wave too
        t.seconds = "100";
        const std::vector<double> x = play(t, options, kPoints);
        ASSERT_EQ(x.size(), kPoints);
        const double fs = state.Fs;
        const double f0 = static_cast<double>(state.StartRatio) * fs;
        ASSERT_NEAR(f0, std::stod(c.frequency), 0.01) << "the tone was not taken up";
        const std::vector<double> window = kaiser(kPoints);
        const std::vector<double> a = spectrum(x, window, kPoints);
        const double worst = strongestNonHarmonic(a, fs / kPoints, f0, fs);
        std::printf("wave %d, bandwidth %s, %s Hz, %s: strongest non-harmonic %.1f dBFS\n", c.wave,
                    c.bandwidth.c_str(), c.frequency.c_str(), c.bandLimited ? "band-limited" : "plain",
                    worst);
        if (c.bandLimited) {
            EXPECT_LE(worst, c.limitDb);
            // The level: the square's fundamental is the set level, the triangle's that of the plain
            // triangle (8 / pi^2); no sample beyond full scale.
            const double fundamental = amplitudeAt(x, window, f0 / fs);
            EXPECT_NEAR(dB(fundamental), dB(c.wave == 1 ? 1.0 : 8.0 / (M_PI * M_PI)), 0.01);
            double peak = 0.0;
            for (double v : x)
                peak = std::max(peak, std::fabs(v));
            EXPECT_LE(peak, 1.0);
        } else {
            EXPECT_GT(worst, c.limitDb);
        }
    }
}

// The band-limited sawtooth (every harmonic) from 20 Hz to a quarter of the rate, at the bandwidths
// 22050, 24000 and 48000: strongest alias at most -100 dBFS, the fundamental at the plain
// sawtooth's 2 / pi times pi / (2 x 1.8519) (so no peak exceeds full scale), and no sample beyond it.
TEST_F(CleanSignal, BandLimitedSawtoothHasNoAliases) {
    constexpr std::size_t kPoints = 1 << 17;
    const struct {
        std::string bandwidth;
        std::string frequency;
        bool bandLimited;
    } cases[] = {
        {"22050", "20", true},      {"22050", "20.3", true},    {"22050", "47.1", true},
        {"22050", "1000.3", true},  {"22050", "11024.3", true}, {"24000", "20", true},
        {"24000", "31.5", true},    {"48000", "20", true},      {"48000", "61.3", true},
        {"24000", "23.7", true},    {"24000", "1000.3", true},  {"24000", "7010", true},
        {"24000", "11986.3", true}, {"48000", "23.7", true},    {"48000", "7010", true},
        {"48000", "23986.3", true}, {"24000", "7010", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("sawtooth, bandwidth " + c.bandwidth + ", " + c.frequency + " Hz" +
                     (c.bandLimited ? ", band-limited" : ", plain"));
        Tone t;
        t.bandwidth = c.bandwidth;
        t.wave = 8;
        t.frequency = c.frequency;
        t.loop = true;
        t.seconds = "100";
        SignalOptions options;
        options.bandLimited = c.bandLimited;
        options.exactLength = !c.bandLimited;
        const std::vector<double> x = play(t, options, kPoints);
        ASSERT_EQ(x.size(), kPoints);
        const double fs = state.Fs;
        const double f0 = static_cast<double>(state.StartRatio) * fs;
        ASSERT_NEAR(f0, std::stod(c.frequency), 0.01) << "the tone was not taken up";
        const std::vector<double> window = kaiser(kPoints);
        const double worst = strongestNonHarmonic(spectrum(x, window, kPoints), fs / kPoints, f0, fs);
        std::printf("sawtooth, bandwidth %s, %s Hz, %s: strongest non-harmonic %.1f dBFS\n",
                    c.bandwidth.c_str(), c.frequency.c_str(), c.bandLimited ? "band-limited" : "plain",
                    worst);
        if (!c.bandLimited) {
            EXPECT_GT(worst, -40.0);
            continue;
        }
        EXPECT_LE(worst, -100.0);
        EXPECT_NEAR(dB(amplitudeAt(x, window, f0 / fs)), dB(1.0 / 1.851937051982466), 0.01);
        double peak = 0.0;
        for (double v : x)
            peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 1.0);
    }
}

TEST_F(CleanSignal, BandLimitedSweepsFollowTheFrequency) {
    // A sweep up to a quarter of the rate: the harmonics follow the frequency and stay below Fs / 2;
    // a plain square sweep has aliases that the same measurement finds. The tone never goes below
    // its start frequency, so whatever lies below it is an alias.
    for (bool bandLimited : {true, false}) {
        SCOPED_TRACE(bandLimited ? "band-limited" : "plain");
        Tone t;
        t.wave = 1;
        t.frequency = "2000";
        t.finalFrequency = "12000";
        t.seconds = "4";
        SignalOptions options;
        options.bandLimited = bandLimited;
        options.exactLength = true;
        const std::vector<double> x = play(t, options, 4 * 48000);
        ASSERT_EQ(x.size(), 4u * 48000u);
        // Around 1 s the (logarithmic) sweep is near 3100 Hz.
        const std::size_t n = 2048;
        const std::vector<double> part(x.begin() + 48000, x.begin() + 48000 + n);
        const std::vector<double> a = spectrum(part, kaiser(n), 1 << 15);
        const double binHz = 48000.0 / (1 << 15);
        double worst = 0.0;
        for (std::size_t k = static_cast<std::size_t>(100.0 / binHz);
             k < static_cast<std::size_t>(1900.0 / binHz); ++k)
            worst = std::max(worst, a[k]);
        if (bandLimited)
            EXPECT_LE(dB(worst), -100.0);
        else
            EXPECT_GT(dB(worst), -60.0);
    }
}

// The spectrum of a 40 ms Blackman-Harris window centred on sample `edge`; the strongest component
// at and above 4 kHz, in dBFS.
double splatterAt(const std::vector<double>& x, std::ptrdiff_t edge, double fs) {
    const auto n = static_cast<std::size_t>(std::lround(0.040 * fs));
    std::vector<double> part(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::ptrdiff_t at = edge - static_cast<std::ptrdiff_t>(n / 2) + static_cast<std::ptrdiff_t>(i);
        if (at >= 0 && at < static_cast<std::ptrdiff_t>(x.size()))
            part[i] = x[static_cast<std::size_t>(at)];
    }
    const std::size_t points = 1 << 14;
    const std::vector<double> a = spectrum(part, blackmanHarris(n), points);
    double worst = 0.0;
    for (std::size_t k = static_cast<std::size_t>(std::ceil(4000.0 / (fs / points))); k < a.size(); ++k)
        worst = std::max(worst, a[k]);
    return dB(worst);
}

TEST_F(CleanSignal, RampedEdgesKeepTheirSplatterBelow100dB) {
    const struct {
        std::string bandwidth;
        std::string pulses;
        int ramp;
        bool clean;
    } cases[] = {
        {"24000", "0", 5, true}, {"48000", "0", 5, true},  {"24000", "4", 5, true},
        {"48000", "4", 5, true}, {"24000", "0", 0, false}, {"24000", "4", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("bandwidth " + c.bandwidth + ", pulses " + c.pulses + ", ramp " +
                     std::to_string(c.ramp));
        Tone t;
        t.bandwidth = c.bandwidth;
        t.pulses = c.pulses;
        t.seconds = "1";
        SignalOptions options;
        options.rampMs = c.ramp;
        options.exactLength = true;
        const std::vector<double> x = play(t, options, 10'000'000);
        const double fs = state.Fs;
        ASSERT_EQ(x.size(), static_cast<std::size_t>(fs));
        // The edges: where the signal starts and stops sounding.
        std::vector<std::ptrdiff_t> edges;
        bool sounding = false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const bool now = x[i] != 0.0 || (i + 1 < x.size() && x[i + 1] != 0.0 && sounding);
            if (now != sounding)
                edges.push_back(static_cast<std::ptrdiff_t>(i));
            sounding = now;
        }
        edges.push_back(static_cast<std::ptrdiff_t>(x.size()));
        ASSERT_GE(edges.size(), c.pulses == "0" ? 2u : 8u);
        double worst = -400.0;
        for (std::ptrdiff_t edge : edges)
            worst = std::max(worst, splatterAt(x, edge, fs));
        std::printf(
            "bandwidth %s, pulses %s, ramp %d ms: %zu edges, splatter at and above 4 kHz at most %.1f dBFS\n",
            c.bandwidth.c_str(), c.pulses.c_str(), c.ramp, edges.size(), worst);
        if (c.clean)
            EXPECT_LE(worst, -100.0);
        else
            EXPECT_GT(worst, -70.0);
    }
}

TEST_F(CleanSignal, LevelChangesGlideOverTheRamp) {
    Tone t;
    t.loop = true;
    SignalOptions options;
    options.rampMs = 5;
    std::vector<double> x = play(t, options, 8192, 16384);
    // Half the level (-6 dB) while it plays: the next buffer moves there over 5 ms (240 samples).
    fields.setText(ToneText::Amplitude, "94");
    std::vector<std::uint8_t> buffer(16384);
    int size = 16384;
    ASSERT_TRUE(AudioOut1FillBuffer(state, fields, SampleEncoding::Signed16, buffer.data(), size));
    std::vector<double> next;
    for (int i = 0; i + 1 < size; i += 2)
        next.push_back(static_cast<std::int16_t>(buffer[i] | (buffer[i + 1] << 8)) / 32767.0);
    // The largest step between neighbours stays that of a sine at full level, never the jump.
    const double step = 2.0 * M_PI * 1000.0 / 48000.0 + 1e-4;
    double biggest = std::fabs(next[0] - x.back());
    for (std::size_t i = 1; i < next.size(); ++i)
        biggest = std::max(biggest, std::fabs(next[i] - next[i - 1]));
    EXPECT_LE(biggest, step);
    const double level = std::pow(10.0, -6.0 / 20.0);
    double peakAfter = 0.0;
    for (std::size_t i = 480; i < next.size(); ++i)
        peakAfter = std::max(peakAfter, std::fabs(next[i]));
    EXPECT_NEAR(peakAfter, level, 1e-3);
}

TEST_F(CleanSignal, ExactLengthEndsOnTheLastSampleOfThePeriod) {
    const struct {
        std::string bandwidth;
        std::string seconds;
        int bufferBytes;
        std::string finalFrequency;
    } cases[] = {
        {"11025", "1", 16384, ""},      {"11025", "3", 4096, ""},      {"24000", "2", 64536, ""},
        {"5512.5", "1", 32768, "2000"}, {"48000", "1", 8192, "12000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bandwidth + " " + c.seconds + " s, " + std::to_string(c.bufferBytes) + " bytes");
        Tone t;
        t.bandwidth = c.bandwidth;
        t.seconds = c.seconds;
        t.finalFrequency = c.finalFrequency;
        SignalOptions options;
        options.exactLength = true;
        const std::vector<double> x = play(t, options, 100'000'000, c.bufferBytes);
        EXPECT_EQ(x.size(),
                  static_cast<std::size_t>(std::stoi(c.seconds)) * static_cast<std::size_t>(state.Fs));
    }
}

} // namespace
} // namespace tovin::test
