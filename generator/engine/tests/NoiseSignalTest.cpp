// The noises measured on what the fill gives, through the two-channel fill as the output plays it:
// third-octave band levels against their ideal lines, the periodic pink's bins against 1 / f, the RMS
// at a level, the two ears' correlation and how many samples were limited, on renders of 300 s;
// and how a noise takes the seed, pulses, ramps and an exact length.
#include "EngineFixture.h"
#include "NoiseFilters.h"
#include "PeriodicNoise.h"
#include "SampleSynth.h"
#include "StereoFill.h"
#include "WaveForms.h"

#include <fftw3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace tovin::test {
namespace {

constexpr int kWhite = static_cast<int>(WaveForm::WhiteNoise);
constexpr int kPink = static_cast<int>(WaveForm::PinkNoise);
constexpr int kBrown = static_cast<int>(WaveForm::BrownNoise);
constexpr int kPeriodic = static_cast<int>(WaveForm::PeriodicPinkNoise);
constexpr int kBand = static_cast<int>(WaveForm::BandNoise);

double dB(double power) {
    return 10.0 * std::log10(std::max(power, 1e-300));
}

// Welch's average of Hann-windowed periodograms over segments of 2^17 samples, half overlapping,
// fed sample by sample: the memory stays that of one segment, however long the render.
class Welch {
public:
    static constexpr int kLength = 1 << 17;

    Welch() : m_in(kLength), m_out(kLength / 2 + 1), m_window(kLength), m_power(kLength / 2 + 1, 0.0) {
        m_plan = fftw_plan_dft_r2c_1d(kLength, m_in.data(), m_out.data(), FFTW_ESTIMATE);
        for (int i = 0; i < kLength; ++i)
            m_window[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / kLength);
        m_pending.reserve(kLength);
    }
    ~Welch() { fftw_destroy_plan(m_plan); }
    Welch(const Welch&) = delete;
    Welch& operator=(const Welch&) = delete;

    void add(double x) {
        m_pending.push_back(x);
        if (static_cast<int>(m_pending.size()) < kLength)
            return;
        for (int i = 0; i < kLength; ++i)
            m_in[i] = m_pending[i] * m_window[i];
        fftw_execute(m_plan);
        for (int k = 0; k <= kLength / 2; ++k)
            m_power[k] += m_out[k][0] * m_out[k][0] + m_out[k][1] * m_out[k][1];
        m_pending.erase(m_pending.begin(), m_pending.begin() + kLength / 2);
    }

    // The power between f1 and f2 (any common scale): whole bins inside, the edge bins by their share.
    double bandPower(double f1, double f2, double fs) const {
        const double bin = fs / kLength;
        double sum = 0.0;
        for (int k = std::max(1, static_cast<int>(f1 / bin) - 1); k <= kLength / 2 && (k - 0.5) * bin < f2;
             ++k) {
            const double lo = std::max(f1, (k - 0.5) * bin), hi = std::min(f2, (k + 0.5) * bin);
            if (hi > lo)
                sum += m_power[k] * (hi - lo) / bin;
        }
        return sum;
    }

private:
    std::vector<double> m_in;
    std::vector<fftw_complex> m_out;
    std::vector<double> m_window;
    std::vector<double> m_power;
    std::vector<double> m_pending;
    fftw_plan m_plan;
};

struct NoiseTone {
    int wave = kWhite;
    std::string bandwidth = "24000";
    std::string level = "100";
    std::string frequency = "1000";
    std::string pulses = "0";
    std::string duty = "50";
    std::string seconds = "300";
    bool loop = true;
    SignalOptions signal = {};
    std::uint64_t seed = kDefaultNoiseSeed;
};

// What one render showed.
struct Measured {
    double rmsDb = 0.0;         // left channel, dB of full scale (a full-scale square is 0 dB)
    double correlation = 0.0;   // of the two channels
    std::int64_t limited = 0;   // both channels
    std::vector<double> period; // one whole period of the left channel (periodic pink only)
};

class NoiseSignal : public EngineTest {
protected:
    void setUpTone(const NoiseTone& t) {
        fields.setBandwidthText(t.bandwidth);
        fields.setWaveFormIndex(t.wave);
        fields.setActivePage(TonePage::Constant);
        fields.setText(ToneText::fEdit, t.frequency);
        fields.setText(ToneText::fFinal, t.frequency);
        fields.setText(ToneText::Duration, t.seconds);
        fields.setText(ToneText::Amplitude, t.level);
        fields.setText(ToneText::Pulses, t.pulses);
        fields.setText(ToneText::DutyCycle, t.duty);
        fields.setChecked(ToneCheck::chkLoop, t.loop);
        fields.setSignalOptions(t.signal);
        recompute();
        ASSERT_TRUE(errors.empty());
        beginTone(state, 4, NoiseSeed{t.seed, 0, 0});
    }

    // Plays `seconds` of the tone in two channels, 16 bit, and hands each frame to `frame`.
    template <class Frame> void playStereo(const NoiseTone& t, double seconds, Frame&& frame) {
        setUpTone(t);
        const std::int64_t limitedBefore = state.limitedSamples;
        StereoOptions stereo;
        stereo.on = true;
        StereoVoice voice;
        voice.start(state, stereo);
        const auto frames = static_cast<std::int64_t>(seconds * state.Fs);
        std::vector<std::uint8_t> buffer(2 * 16384);
        const LiveInputs live = readLiveInputs(fields, SampleEncoding::Signed16);
        for (std::int64_t done = 0; done < frames;) {
            int size = static_cast<int>(buffer.size());
            voice.fill(state, live, buffer.data(), size);
            for (int i = 0; i + 3 < size && done < frames; i += 4, ++done)
                frame(static_cast<std::int16_t>(buffer[i] | (buffer[i + 1] << 8)),
                      static_cast<std::int16_t>(buffer[i + 2] | (buffer[i + 3] << 8)));
        }
        m_limited = state.limitedSamples - limitedBefore + voice.right().limitedSamples;
    }

    // RMS, correlation and limits of a render, and its left channel into `welch` when given.
    Measured measure(const NoiseTone& t, double seconds, Welch* welch) {
        Measured m;
        double ll = 0.0, rr = 0.0, lr = 0.0, l = 0.0, r = 0.0;
        std::int64_t n = 0;
        playStereo(t, seconds, [&](double left, double right) {
            ll += left * left, rr += right * right, lr += left * right, l += left, r += right;
            if (welch)
                welch->add(left);
            if (t.wave == kPeriodic && n >= 2 * kPeriodicLength && n < 3 * kPeriodicLength)
                m.period.push_back(left);
            ++n;
        });
        const double count = static_cast<double>(n);
        m.rmsDb = dB(ll / count / (32768.0 * 32768.0));
        const double cov = lr / count - (l / count) * (r / count);
        const double varL = ll / count - (l / count) * (l / count),
                     varR = rr / count - (r / count) * (r / count);
        m.correlation = cov / std::sqrt(varL * varR);
        m.limited = m_limited;
        return m;
    }

    std::int64_t m_limited = 0;
};

// Nominal third-octave bands from 25 Hz to 16 kHz (1000 x 10^(n / 10) Hz, edges 10^(+-1/20) off).
struct Band {
    double centre, low, high;
};
std::vector<Band> thirdOctaves() {
    std::vector<Band> bands;
    for (int n = -16; n <= 12; ++n) {
        const double c = 1000.0 * std::pow(10.0, n / 10.0);
        bands.push_back({c, c * std::pow(10.0, -0.05), c * std::pow(10.0, 0.05)});
    }
    return bands;
}

// The ideal band power of each colour, up to a constant: white by the band's width, pink by its
// width in octaves (the same for all), brown by 1 / f1 - 1 / f2.
double idealPower(int wave, const Band& b) {
    if (wave == kWhite)
        return b.high - b.low;
    if (wave == kPink)
        return std::log(b.high / b.low);
    return 1.0 / b.low - 1.0 / b.high;
}

// The largest deviation of the bands from the ideal line through their mean, in dB.
double bandDeviation(const Welch& welch, int wave, double fs, std::string& worstBand) {
    std::vector<double> d;
    const std::vector<Band> bands = thirdOctaves();
    for (const Band& b : bands)
        d.push_back(dB(welch.bandPower(b.low, b.high, fs)) - dB(idealPower(wave, b)));
    double mean = 0.0;
    for (double v : d)
        mean += v / static_cast<double>(d.size());
    double worst = 0.0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (std::fabs(d[i] - mean) > std::fabs(worst)) {
            worst = d[i] - mean;
            worstBand = std::to_string(static_cast<int>(std::lround(bands[i].centre))) + " Hz";
        }
    }
    return worst;
}

// The largest deviation of the period's bins from 1 / f between 20 Hz and 20 kHz, from the line
// through their mean, in dB.
double periodDeviation(const std::vector<double>& period, double fs) {
    const int n = static_cast<int>(period.size());
    std::vector<double> in(period);
    std::vector<fftw_complex> out(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    std::vector<double> d;
    for (int k = 1; k <= n / 2; ++k) {
        const double f = k * fs / n;
        if (f >= 20.0 && f <= 20000.0)
            d.push_back(dB((out[k][0] * out[k][0] + out[k][1] * out[k][1]) * k));
    }
    double mean = 0.0;
    for (double v : d)
        mean += v / static_cast<double>(d.size());
    double worst = 0.0;
    for (double v : d)
        worst = std::max(worst, std::fabs(v - mean));
    return worst;
}

const char* waveName(int wave) {
    return waveFormWithNumber(wave)->commandName;
}

// The figures of each noise at 44100 and 48000 samples/s and at the highest rate the output offers,
// on 300 s each: bands within 0.25 dB of the ideal line (white, pink), 0.3 dB (brown); the periodic
// pink's bins within 0.1 dB of 1 / f; RMS at level 100 -12 dBFS within 0.2 dB (and each level step
// 1 dB); the two channels' correlation below 0.01. Brown noise holds most of its power within a few
// hertz of its leak (3 Hz): two independent brown noises correlate over 300 s by chance by about
// 1 / sqrt(pi x 300 s x 3 Hz) = 0.019 either way, so its bound is what independence allows.
TEST_F(NoiseSignal, BandsBinsLevelAndCorrelationOver300Seconds) {
    const struct {
        int wave;
        std::string bandwidth;
        std::string level;
        double bandLimitDb; // 0: no band figure
        double correlationLimit;
    } cases[] = {
        {kWhite, "22050", "100", 0.25, 0.01},   {kWhite, "24000", "100", 0.25, 0.01},
        {kWhite, "96000", "100", 0.25, 0.01},   {kPink, "22050", "100", 0.25, 0.01},
        {kPink, "24000", "100", 0.25, 0.01},    {kPink, "96000", "100", 0.25, 0.01},
        {kBrown, "22050", "100", 0.3, 0.1},     {kBrown, "24000", "100", 0.3, 0.1},
        {kBrown, "96000", "100", 0.3, 0.1},     {kPeriodic, "22050", "100", 0.0, 0.01},
        {kPeriodic, "24000", "100", 0.0, 0.01}, {kPeriodic, "96000", "100", 0.0, 0.01},
        {kPink, "24000", "90", 0.0, 0.01},
    };
    std::printf("%-14s %7s %6s %10s %11s %14s %12s %8s\n", "wave", "rate", "level", "RMS dBFS", "bands dB",
                "period bins dB", "correlation", "limited");
    for (const auto& c : cases) {
        NoiseTone t;
        t.wave = c.wave;
        t.bandwidth = c.bandwidth;
        t.level = c.level;
        SCOPED_TRACE(std::string(waveName(c.wave)) + " at bandwidth " + c.bandwidth + ", level " + c.level);
        Welch welch;
        const Measured m = measure(t, 300.0, c.bandLimitDb > 0.0 ? &welch : nullptr);
        const double fs = state.Fs;
        std::string worstBand = "-";
        const double bands = c.bandLimitDb > 0.0 ? bandDeviation(welch, c.wave, fs, worstBand) : 0.0;
        const double bins = c.wave == kPeriodic ? periodDeviation(m.period, fs) : 0.0;
        std::printf("%-14s %7.0f %6s %10.3f %+7.3f %-8s %9.4f %12.5f %8lld\n", waveName(c.wave), fs,
                    c.level.c_str(), m.rmsDb, bands, worstBand.c_str(), bins, m.correlation,
                    static_cast<long long>(m.limited));
        const double level = std::stod(c.level) - 100.0; // each step 1 dB
        EXPECT_NEAR(m.rmsDb, -12.0 + level, 0.2);
        if (c.bandLimitDb > 0.0) {
            EXPECT_LE(std::fabs(bands), c.bandLimitDb) << "worst at " << worstBand;
        }
        if (c.wave == kPeriodic) {
            ASSERT_EQ(m.period.size(), static_cast<std::size_t>(kPeriodicLength));
            EXPECT_LE(bins, 0.1);
            EXPECT_EQ(m.limited, 0);
        }
        EXPECT_LT(std::fabs(m.correlation), c.correlationLimit);
    }
}

// The colouring filters' own fit to their ideal lines (8 Hz to 0.42 x fs), at every rate.
TEST(NoiseFilters, FitTheirIdealLinesAtEveryRate) {
    for (std::int32_t fs : {11025, 22050, 44100, 48000, 88200, 96000, 176400, 192000}) {
        for (NoiseColour colour : {NoiseColour::Pink, NoiseColour::Brown}) {
            const ColourFilter& f = colourFilter(colour, fs);
            std::printf("%s filter at %6d samples/s: %2d sections, within %.3f dB of its line\n",
                        colour == NoiseColour::Pink ? "pink " : "brown", fs, f.sections, f.deviationDb);
            EXPECT_LT(f.deviationDb, 0.1) << fs;
            EXPECT_EQ(&colourFilter(colour, fs), &f); // designed once
        }
    }
}

// Band noise: -12 dBFS at the full level wherever it sits, most of its power within the third of an
// octave around the tone's frequency.
TEST_F(NoiseSignal, BandNoiseKeepsItsLevelWithinItsBand) {
    for (const char* frequency : {"100", "1000", "8000"}) {
        for (const char* bandwidth : {"22050", "96000"}) {
            NoiseTone t;
            t.wave = kBand;
            t.frequency = frequency;
            t.bandwidth = bandwidth;
            SCOPED_TRACE(std::string(frequency) + " Hz at bandwidth " + bandwidth);
            Welch welch;
            const Measured m = measure(t, 60.0, &welch);
            const double f = std::stod(frequency), fs = state.Fs;
            const double inside = welch.bandPower(f * std::exp2(-1.0 / 6.0), f * std::exp2(1.0 / 6.0), fs);
            const double all = welch.bandPower(0.0, fs / 2.0, fs);
            std::printf(
                "band noise %5s Hz at %6.0f: RMS %.3f dBFS, %.1f %% of the power within its third of an "
                "octave, correlation %.5f\n",
                frequency, fs, m.rmsDb, 100.0 * inside / all, m.correlation);
            EXPECT_NEAR(m.rmsDb, -12.0, 0.2);
            EXPECT_GT(inside / all, 0.7);
            EXPECT_LT(std::fabs(m.correlation), 0.05);
        }
    }
}

// Mono bytes of a tone, buffer by buffer until it ends or `limit` bytes are there.
std::vector<std::uint8_t> monoBytes(EngineState& state, const ToneFields& fields, SampleEncoding encoding,
                                    std::size_t limit) {
    std::vector<std::uint8_t> all;
    std::vector<std::uint8_t> buffer(8192);
    while (all.size() < limit) {
        int size = static_cast<int>(buffer.size());
        const bool more = AudioOut1FillBuffer(state, fields, encoding, buffer.data(), size);
        all.insert(all.end(), buffer.begin(), buffer.begin() + size);
        if (!more)
            break;
    }
    return all;
}

std::vector<int> values16(const std::vector<std::uint8_t>& bytes) {
    std::vector<int> v;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        v.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return v;
}

TEST_F(NoiseSignal, TheSameSeedGivesTheSameBytesAndEveryToneItsOwnNoise) {
    for (int wave : {kWhite, kPink, kBrown, kPeriodic, kBand}) {
        SCOPED_TRACE(waveName(wave));
        NoiseTone t;
        t.wave = wave;
        t.seconds = "1";
        t.seed = 7;
        setUpTone(t);
        const auto first = monoBytes(state, fields, SampleEncoding::Signed16, 96000);
        setUpTone(t);
        EXPECT_EQ(monoBytes(state, fields, SampleEncoding::Signed16, 96000), first);
        t.seed = 8;
        setUpTone(t);
        const auto other = monoBytes(state, fields, SampleEncoding::Signed16, 96000);
        EXPECT_NE(other, first);
        // The next tone of a run: the same seed, noise of its own (the periodic pink repeats its period).
        t.seed = 7;
        setUpTone(t);
        beginTone(state, 4, NoiseSeed{7, 1, 0});
        const auto next = monoBytes(state, fields, SampleEncoding::Signed16, 96000);
        if (wave == kPeriodic)
            EXPECT_EQ(next, first);
        else
            EXPECT_NE(next, first);
    }
}

TEST_F(NoiseSignal, PulsesGateTheNoise) {
    for (int wave : {kWhite, kPink, kBand}) {
        SCOPED_TRACE(waveName(wave));
        NoiseTone t;
        t.wave = wave;
        t.bandwidth = "22050"; // Fs 44100: 10 pulses of 4410 samples, 2205 of them open
        t.pulses = "10";
        t.seconds = "1";
        setUpTone(t);
        const std::vector<int> v = values16(monoBytes(state, fields, SampleEncoding::Signed16, 2 * 44100));
        ASSERT_GE(v.size(), 44100u);
        int openSilent = 0, closedSounding = 0;
        for (std::size_t i = 0; i < 44100; ++i) {
            const bool open = i % 4410 < 2205;
            openSilent += open && v[i] == 0;
            closedSounding += !open && v[i] != 0;
        }
        EXPECT_EQ(closedSounding, 0);
        EXPECT_LT(openSilent, 100); // a noise is 0 now and then, rarely
        // At 8 bits a closed gate holds the last value and the noise stands still.
        setUpTone(t);
        const std::vector<std::uint8_t> b = monoBytes(state, fields, SampleEncoding::Unsigned8, 44100);
        for (std::size_t i = 2206; i < 4410; ++i)
            ASSERT_EQ(b[i], b[2204]) << i;
    }
}

TEST_F(NoiseSignal, RampsAndExactLengthsShapeTheNoise) {
    NoiseTone t;
    t.wave = kPink;
    t.seconds = "2";
    t.loop = false;
    t.signal.rampMs = 20;
    t.signal.exactLength = true;
    setUpTone(t);
    const std::vector<int> v = values16(monoBytes(state, fields, SampleEncoding::Signed16, 1 << 22));
    ASSERT_EQ(v.size(), 2u * 48000u);
    // The level over 1 ms windows: it rises over the first 20 ms and falls over the last 20 ms.
    const auto rms = [&](std::size_t from) {
        double s = 0.0;
        for (std::size_t i = from; i < from + 48; ++i)
            s += static_cast<double>(v[i]) * v[i];
        return std::sqrt(s / 48.0);
    };
    double steady = 0.0;
    for (std::size_t from = 48000; from < 48000 + 480; from += 48)
        steady += rms(from) / 10.0;
    EXPECT_LT(rms(0), 0.05 * steady);
    EXPECT_LT(rms(v.size() - 48), 0.05 * steady);
    EXPECT_GT(rms(24 * 48), 0.5 * steady);
    // Pulses with ramps: each pulse's edges are ramped, the noise inside it sounds.
    t.signal.exactLength = false;
    t.signal.rampMs = 5;
    t.pulses = "4";
    t.loop = true;
    setUpTone(t);
    const std::vector<int> p = values16(monoBytes(state, fields, SampleEncoding::Signed16, 4 * 48000));
    EXPECT_LT(std::abs(p[12000]), 0.05 * 32768); // the first sample of the second pulse
    EXPECT_NE(p[12000 + 3000], 0);
    EXPECT_EQ(p[12000 + 7000], 0); // in the gap
}

TEST_F(NoiseSignal, NoSampleWrapsAroundAndLimitedOnesAreCounted) {
    NoiseTone t;
    t.wave = kWhite;
    t.seconds = "10";
    setUpTone(t);
    const std::vector<int> v = values16(monoBytes(state, fields, SampleEncoding::Signed16, 2 * 480000));
    int atFull = 0;
    for (int x : v) {
        ASSERT_LE(std::abs(x), 32767);
        atFull += std::abs(x) == 32767;
    }
    // About one sample in 16000 lies beyond four times the RMS.
    EXPECT_GT(state.limitedSamples, 0);
    EXPECT_LE(state.limitedSamples, atFull);
    std::printf("white noise at level 100, %zu samples: %lld limited\n", v.size(),
                static_cast<long long>(state.limitedSamples));
}

} // namespace
} // namespace tovin::test
