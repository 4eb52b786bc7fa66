// The two-channel fill: the left channel is the mono fill's output, the right follows the route and
// the polarity exactly; with a beat the right ear plays the left's frequency plus the beat, through
// sweeps and loops, without drift over an hour.
#include "StereoFill.h"
#include "EngineFixture.h"
#include "EngineMath.h"
#include "SampleSynth.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace tovin::test {
namespace {

struct Tone {
    std::string bandwidth = "22050";
    int wave = 0;
    std::string frequency = "1000";
    std::string seconds = "2";
    std::string pulses = "0";
    bool loop = false;
    std::string finalFrequency; // a sweep from `frequency` when set
    bool logarithmic = false;
    bool positiveOffset = false;
};

template <typename F> Tone with(F set) {
    Tone t;
    set(t);
    return t;
}

std::int32_t sampleAt(const std::vector<std::uint8_t>& bytes, std::size_t index, int bits) {
    if (bits == 8)
        return static_cast<std::int32_t>(bytes[index]) - 128;
    return static_cast<std::int16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

class StereoFill : public EngineTest {
protected:
    void setTone(const Tone& t, const SignalOptions& signal = {}) {
        fields.setBandwidthText(t.bandwidth);
        fields.setWaveFormIndex(t.wave);
        fields.setText(ToneText::fEdit, t.frequency);
        fields.setText(ToneText::fInit, t.frequency);
        fields.setText(ToneText::fFinal, t.finalFrequency.empty() ? "2000" : t.finalFrequency);
        fields.setActivePage(t.finalFrequency.empty() ? TonePage::Constant : TonePage::Sweep);
        fields.setChecked(ToneCheck::Logarithmic, t.logarithmic);
        fields.setText(ToneText::Duration, t.seconds);
        fields.setText(ToneText::Amplitude, "100");
        fields.setText(ToneText::Pulses, t.pulses);
        fields.setText(ToneText::DutyCycle, "50");
        fields.setChecked(ToneCheck::chkLoop, t.loop);
        fields.setChecked(ToneCheck::chkPositiveOffset, t.positiveOffset);
        fields.setSignalOptions(signal);
        recompute();
        beginTone(state, 4); // switched on as the output does it
    }

    LiveInputs live(int bits) const { return readLiveInputs(fields, *encodingWithBits(bits)); }
};

struct Played {
    std::vector<std::uint8_t> mono, left, right; // one sample per slot (bytes of `bits`)
    std::vector<bool> monoMore, stereoMore;
};

// Plays the tone on mono and on two channels side by side, buffer by buffer, until both end or
// `buffers` buffers are there.
Played playBoth(EngineState& state, const LiveInputs& inputs, const StereoOptions& options, int buffers,
                int monoBytes = 4096) {
    EngineState mono = state;
    StereoVoice voice;
    voice.start(state, options);
    const int width = inputs.format().sampleBytes();
    Played p;
    std::vector<std::uint8_t> a(static_cast<std::size_t>(monoBytes)),
        b(static_cast<std::size_t>(2 * monoBytes));
    for (int k = 0; k < buffers; ++k) {
        int monoSize = monoBytes;
        int stereoSize = 2 * monoBytes;
        const bool monoMore = fillBuffer(mono, inputs, a.data(), monoSize);
        const bool stereoMore = voice.fill(state, inputs, b.data(), stereoSize);
        EXPECT_EQ(stereoSize, 2 * monoSize);
        p.mono.insert(p.mono.end(), a.begin(), a.begin() + monoSize);
        for (int f = 0; f + 2 * width <= stereoSize; f += 2 * width) {
            p.left.insert(p.left.end(), b.begin() + f, b.begin() + f + width);
            p.right.insert(p.right.end(), b.begin() + f + width, b.begin() + f + 2 * width);
        }
        p.monoMore.push_back(monoMore);
        p.stereoMore.push_back(stereoMore);
        if (!monoMore && !stereoMore)
            break;
    }
    return p;
}

} // namespace

// Route and polarity over tones of every kind: the left channel is the mono output byte for byte,
// the right is that, its exact negation or digital zero; the silent side is digital zero (128 at
// 8 bits); the fill ends where the mono fill ends.
TEST_F(StereoFill, RouteAndPolarityAreTheMonoSamplesExactly) {
    struct Case {
        const char* name;
        Tone tone;
        SignalOptions signal;
        int bits;
    };
    const Case cases[] = {
        {"sine 16 bit", {}, {}, 16},
        {"square 8 bit, pulsed",
         with([](Tone& t) {
             t.wave = 1;
             t.pulses = "7";
         }),
         {},
         8},
        {"triangle sweep, loop",
         with([](Tone& t) {
             t.wave = 2;
             t.seconds = "1";
             t.loop = true;
             t.finalFrequency = "3000";
         }),
         {},
         16},
        {"positive offset", with([](Tone& t) { t.positiveOffset = true; }), {}, 16},
        {"clean edges, band-limited square",
         with([](Tone& t) {
             t.wave = 1;
             t.pulses = "5";
         }),
         {20, true, true},
         16},
    };
    const StereoOptions routes[] = {
        {true, StereoRoute::Both, false, 0}, {true, StereoRoute::Both, true, 0},
        {true, StereoRoute::Left, false, 0}, {true, StereoRoute::Right, false, 0},
        {true, StereoRoute::Right, true, 0}, {true, StereoRoute::Left, true, 0},
    };
    for (const Case& c : cases) {
        for (const StereoOptions& o : routes) {
            SCOPED_TRACE(std::string(c.name) + ", route " + routeName(o.route) +
                         (o.invertRight ? ", inverted" : ""));
            setTone(c.tone, c.signal);
            const Played p = playBoth(state, live(c.bits), o, 40);
            ASSERT_EQ(p.monoMore, p.stereoMore);
            ASSERT_EQ(p.left.size(), p.mono.size());
            const std::size_t n = p.mono.size() / static_cast<std::size_t>(c.bits / 8);
            int heard = 0, mismatches = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const std::int32_t m = sampleAt(p.mono, i, c.bits);
                const std::int32_t l = sampleAt(p.left, i, c.bits);
                const std::int32_t r = sampleAt(p.right, i, c.bits);
                const std::int32_t wantLeft = o.route == StereoRoute::Right ? 0 : m;
                const std::int32_t wantRight = o.route == StereoRoute::Left ? 0 : (o.invertRight ? -m : m);
                mismatches += (l != wantLeft) + (r != wantRight);
                heard += m != 0;
            }
            EXPECT_EQ(mismatches, 0);
            EXPECT_GT(heard, static_cast<int>(n / 4)) << "the case must sound";
        }
    }
}

// A size that is no whole number of frames, and an exact length that ends inside a buffer: the
// stereo size is the mono size doubled, and nothing stale is left behind the frames.
TEST_F(StereoFill, SizesFollowTheMonoFill) {
    setTone(with([](Tone& t) { t.seconds = "1"; }), {0, true, false});
    StereoVoice voice;
    voice.start(state, {true, StereoRoute::Both, false, 250});
    std::vector<std::uint8_t> buffer(30000 * 4 + 3, 0xAB);
    int size = static_cast<int>(buffer.size()); // not whole frames
    EXPECT_TRUE(voice.fill(state, live(16), buffer.data(), size));
    EXPECT_EQ(size, 30000 * 4 + 3);
    for (int i = size - 3; i < size; ++i)
        EXPECT_EQ(buffer[static_cast<std::size_t>(i)], 0) << i;
    size = 30000 * 4;
    EXPECT_TRUE(voice.fill(state, live(16), buffer.data(), size)) << "the last frames of the second";
    EXPECT_EQ(size, 14100 * 4) << "what is left of 44100 frames";
    EXPECT_EQ(state.SampleCount, 44100);
    EXPECT_EQ(voice.right().SampleCount, 44100);
}

// Pulses gate both ears together, also with a beat; edges ramp both ears.
TEST_F(StereoFill, PulsesAndEdgesShapeBothEars) {
    setTone(with([](Tone& t) {
                t.seconds = "2";
                t.pulses = "4";
            }),
            {10, false, false});
    const Played p = playBoth(state, live(16), {true, StereoRoute::Both, false, 700}, 100);
    ASSERT_GE(p.left.size() / 2, 88200u);
    const std::size_t n = 88200; // the tone's two seconds
    // 4 pulses a second, half open: the second half of each 11025-sample period is silent in both.
    int silentDiffers = 0;
    double peakLeft = 0, peakRight = 0, firstMsRight = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t l = sampleAt(p.left, i, 16), r = sampleAt(p.right, i, 16);
        const bool gap = i % 11025 >= 5513;
        silentDiffers += gap && (l != 0 || r != 0);
        if (!gap) {
            peakLeft = std::max(peakLeft, std::abs(l) / 32767.0);
            peakRight = std::max(peakRight, std::abs(r) / 32767.0);
        }
        if (i < 44)
            firstMsRight = std::max(firstMsRight, std::abs(r) / 32767.0);
    }
    EXPECT_EQ(silentDiffers, 0);
    EXPECT_GT(peakLeft, 0.99);
    EXPECT_GT(peakRight, 0.99);
    EXPECT_LT(firstMsRight, 0.03) << "the right ear's start is ramped like the left's";
    EXPECT_EQ(p.left, p.mono) << "a beat changes nothing on the left";
}

// Through constant tones, linear and logarithmic sweeps and their loop restarts, the right ear's
// step is the left's plus the beat's at every buffer, both ends of a sweep included, and the phase
// difference is the beat's phase, sample for sample.
TEST_F(StereoFill, TheBeatHoldsThroughSweepsAndLoops) {
    struct Case {
        const char* name;
        Tone tone;
        int beat;
    };
    const Case cases[] = {
        {"constant", with([](Tone& t) {
             t.frequency = "1000";
             t.seconds = "3";
         }),
         400},
        {"linear sweep", with([](Tone& t) {
             t.frequency = "500";
             t.seconds = "3";
             t.finalFrequency = "2000";
         }),
         400},
        {"logarithmic sweep", with([](Tone& t) {
             t.frequency = "200";
             t.seconds = "3";
             t.finalFrequency = "8000";
             t.logarithmic = true;
         }),
         -750},
        {"looped logarithmic sweep", with([](Tone& t) {
             t.frequency = "8000";
             t.seconds = "1";
             t.loop = true;
             t.finalFrequency = "300";
             t.logarithmic = true;
         }),
         1},
        {"looped constant", with([](Tone& t) {
             t.frequency = "60";
             t.seconds = "1";
             t.loop = true;
         }),
         -10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTone(c.tone);
        const long double twoPi = enginemath::kTwoPi;
        const long double beatStep = twoPi * c.beat / (100.0L * state.Fs);
        StereoVoice voice;
        voice.start(state, {true, StereoRoute::Both, false, c.beat});
        std::vector<std::uint8_t> buffer(8192);
        std::int64_t advanced = 0;
        const auto hz = [&](double step) { return static_cast<double>(step * state.Fs / twoPi); };
        // The start of the sweep: the first step of each ear.
        const double firstLeftHz = hz(state.PhaseInc);
        double worstHz = std::fabs(hz(voice.right().PhaseInc) - firstLeftHz - c.beat / 100.0), lastLeftHz = 0;
        for (int k = 0; k < 3 * 44100 / 2048 + 1; ++k) {
            int size = static_cast<int>(buffer.size());
            const bool more = voice.fill(state, live(16), buffer.data(), size);
            advanced += size / 4;
            // A tone that ended holds its phase: only its own steps count.
            if (!c.tone.loop)
                advanced = std::min<std::int64_t>(advanced, state.ToneSamples);
            const double diffHz =
                (static_cast<long double>(voice.right().PhaseInc) - state.PhaseInc) * state.Fs / twoPi;
            worstHz = std::max(worstHz, std::fabs(diffHz - c.beat / 100.0));
            lastLeftHz = hz(state.PhaseInc);
            // The phase difference is the beat's phase over every step so far, within one turn.
            long double expected = std::fmod(beatStep * advanced, twoPi);
            long double got = std::fmod(static_cast<long double>(voice.right().Phase) - state.Phase, twoPi);
            long double off = std::fmod(got - expected + 3 * twoPi + twoPi / 2, twoPi) - twoPi / 2;
            ASSERT_LT(std::fabs(static_cast<double>(off)), 1e-6) << "after " << advanced << " steps";
            if (!more)
                break;
        }
        EXPECT_LT(worstHz, 1e-6);
        if (!c.tone.finalFrequency.empty() && !c.tone.loop) {
            EXPECT_NEAR(firstLeftHz, std::stod(c.tone.frequency), std::stod(c.tone.frequency) * 0.01);
            EXPECT_NEAR(lastLeftHz, std::stod(c.tone.finalFrequency),
                        std::stod(c.tone.finalFrequency) * 0.005)
                << "the sweep ran to its end";
        }
    }
}

// An hour at the lowest bandwidth: each ear's frequency, measured on the samples against
// 1000 Hz and 1000 Hz + the beat, holds its phase; a frequency off by e Hz would turn it by
// 2 pi e t. The windows' spacing doubles, so no error between 1e-6 and 0.5 Hz can hide in whole
// turns, and a larger one loses the window's amplitude.
TEST_F(StereoFill, AnHourOfBeatDoesNotDrift) {
    for (const int beat : {400, -1234}) {
        SCOPED_TRACE(beat);
        setTone(with([](Tone& t) {
            t.bandwidth = "5512.5";
            t.frequency = "1000";
            t.seconds = "3600";
        }));
        const double fs = state.Fs;
        const double leftRatio = state.StartRatio; // the left ear's frequency as the engine has it
        const double rightRatio = leftRatio + beat / 100.0 / fs;
        StereoVoice voice;
        voice.start(state, {true, StereoRoute::Both, false, beat});
        std::vector<std::int64_t> starts;
        for (std::int64_t s = 1; s < 3600; s *= 2)
            starts.push_back(s * static_cast<std::int64_t>(fs));
        starts.push_back(3599 * static_cast<std::int64_t>(fs));
        const std::int64_t window = static_cast<std::int64_t>(fs);
        std::vector<std::complex<double>> left(starts.size()), right(starts.size());
        std::vector<std::uint8_t> buffer(16384);
        std::int64_t frame = 0;
        bool more = true;
        while (more) {
            int size = static_cast<int>(buffer.size());
            more = voice.fill(state, live(16), buffer.data(), size);
            for (int f = 0; f + 4 <= size; f += 4, ++frame) {
                for (std::size_t w = 0; w < starts.size(); ++w) {
                    if (frame < starts[w] || frame >= starts[w] + window)
                        continue;
                    const double l = static_cast<std::int16_t>(buffer[f] | (buffer[f + 1] << 8));
                    const double r = static_cast<std::int16_t>(buffer[f + 2] | (buffer[f + 3] << 8));
                    // Exact turns: the frame count times the ratio, whole turns dropped in long double.
                    const auto turn = [&](double ratio) {
                        const long double t = static_cast<long double>(ratio) * frame;
                        return static_cast<double>(t - std::floor(t)) * 2 * M_PI;
                    };
                    left[w] += l * std::polar(1.0, -turn(leftRatio));
                    right[w] += r * std::polar(1.0, -turn(rightRatio));
                }
            }
        }
        ASSERT_GE(frame, 3600 * static_cast<std::int64_t>(fs));
        ASSERT_EQ(state.ToneSamples, 3600 * static_cast<std::int64_t>(fs));
        for (std::size_t w = 0; w < starts.size(); ++w) {
            SCOPED_TRACE(starts[w] / fs);
            EXPECT_GT(std::abs(left[w]) / window / 32767 * 2, 0.999);
            EXPECT_GT(std::abs(right[w]) / window / 32767 * 2, 0.999);
            if (w == 0)
                continue;
            const auto turned = [](std::complex<double> a, std::complex<double> b) {
                return std::arg(a / b);
            };
            EXPECT_LT(std::fabs(turned(left[w], left[0])), 1e-3);
            EXPECT_LT(std::fabs(turned(right[w], right[0])), 1e-3);
        }
        const double seconds = static_cast<double>(starts.back() - starts.front()) / fs;
        std::printf("beat %.2f Hz over %.0f s: left turned %.2e rad, right %.2e rad (%.1e Hz, %.1e Hz)\n",
                    beat / 100.0, seconds, std::arg(left.back() / left[0]), std::arg(right.back() / right[0]),
                    std::arg(left.back() / left[0]) / (2 * M_PI * seconds),
                    std::arg(right.back() / right[0]) / (2 * M_PI * seconds));
    }
}

} // namespace tovin::test
