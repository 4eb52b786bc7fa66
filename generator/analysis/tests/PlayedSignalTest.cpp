// The played sound as it is heard, and the view's analysis of it over successive moments.
#include "PlayedSignal.h"
#include "SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace tovin {
namespace {

// A clock the test moves by hand.
struct ManualClock {
    double now = 0;
    PlayedSignal::Clock clock() {
        return [this] { return now; };
    }
};

// 16-bit mono PCM of the values given (in samples of full scale 1.0).
std::vector<std::uint8_t> pcm16(const std::vector<double>& values) {
    std::vector<std::uint8_t> bytes;
    for (const double v : values) {
        const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 32767.0 / 32768) * 32768));
        bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return bytes;
}

// Buffer `index` of a counting signal: sample n holds n / 32768.
std::vector<std::uint8_t> countingBuffer(int index, int frames) {
    std::vector<double> v;
    for (int i = 0; i < frames; ++i)
        v.push_back((index * frames + i) / 32768.0);
    return pcm16(v);
}

TEST(PlayedSignal, ThePicturePositionFollowsWhatIsHeard) {
    ManualClock t;
    PlayedSignal signal(1.0, t.clock());
    const AudioFormat format{1, 1000, SampleEncoding::Signed16}; // one sample a millisecond
    std::vector<float> seen;

    signal.latest(0, 4, seen);
    EXPECT_EQ(seen, std::vector<float>(4, 0.0f)) << "nothing played yet: silence";

    auto first = countingBuffer(0, 100);
    signal.playing(first.data(), static_cast<int>(first.size()), format);
    EXPECT_TRUE(signal.sounding());
    EXPECT_EQ(signal.playPosition(), 0);
    t.now = 30;
    EXPECT_EQ(signal.playPosition(), 30);
    signal.latest(0, 3, seen);
    EXPECT_EQ(seen, (std::vector<float>{27 / 32768.0f, 28 / 32768.0f, 29 / 32768.0f}));
    // Late with the next buffer: the position waits at the end of this one.
    t.now = 250;
    EXPECT_EQ(signal.playPosition(), 100);

    auto second = countingBuffer(1, 100);
    signal.playing(second.data(), static_cast<int>(second.size()), format);
    t.now = 260;
    EXPECT_EQ(signal.playPosition(), 110);
    signal.latest(0, 12, seen);
    EXPECT_FLOAT_EQ(seen.front(), 98 / 32768.0f) << "across the buffers' seam";
    EXPECT_FLOAT_EQ(seen.back(), 109 / 32768.0f);

    signal.stopped();
    EXPECT_FALSE(signal.sounding());
    signal.latest(0, 5, seen);
    EXPECT_EQ(seen, std::vector<float>(5, 0.0f)) << "after a stop nothing is heard";
    signal.latest(1, 5, seen);
    EXPECT_EQ(seen, std::vector<float>(5, 0.0f)) << "a channel the sound does not have";
}

TEST(PlayedSignal, ABufferLongerThanTheRingIsKeptWhole) {
    ManualClock t;
    PlayedSignal signal(0.01, t.clock());
    const AudioFormat format{1, 1000, SampleEncoding::Signed16};
    auto big = countingBuffer(0, 500); // half a second against a ring of 10 ms
    signal.playing(big.data(), static_cast<int>(big.size()), format);
    t.now = 400;
    std::vector<float> seen;
    signal.latest(0, 5, seen);
    EXPECT_EQ(seen, (std::vector<float>{395 / 32768.0f, 396 / 32768.0f, 397 / 32768.0f, 398 / 32768.0f,
                                        399 / 32768.0f}));
}

TEST(PlayedSignal, ChannelsAreKeptApart) {
    ManualClock t;
    PlayedSignal signal(1.0, t.clock());
    // Left counts up, right counts down.
    std::vector<double> values;
    for (int i = 0; i < 50; ++i) {
        values.push_back(i / 32768.0);
        values.push_back(-i / 32768.0);
    }
    const auto bytes = pcm16(values);
    signal.playing(bytes.data(), static_cast<int>(bytes.size()),
                   AudioFormat{2, 1000, SampleEncoding::Signed16});
    EXPECT_EQ(signal.channels(), 2);
    t.now = 10;
    std::vector<float> left, right;
    signal.latest(0, 2, left);
    signal.latest(1, 2, right);
    EXPECT_EQ(left, (std::vector<float>{8 / 32768.0f, 9 / 32768.0f}));
    EXPECT_EQ(right, (std::vector<float>{-8 / 32768.0f, -9 / 32768.0f}));
}

// The view reads every encoding of the table as shares of full scale, floats and 32 bits too.
TEST(PlayedSignal, EveryEncodingIsReadAsSharesOfFullScale) {
    for (const SampleEncodingInfo& e : sampleEncodings()) {
        SCOPED_TRACE(e.name);
        const PcmFormat pcm(e.encoding, 1);
        std::vector<std::uint8_t> bytes(4 * static_cast<std::size_t>(pcm.sampleBytes()));
        const double values[] = {0.5, -0.25, 0.125, -1.0};
        for (std::size_t i = 0; i < 4; ++i)
            pcm.setUnit(bytes.data() + i * static_cast<std::size_t>(pcm.sampleBytes()), values[i]);
        ManualClock t;
        PlayedSignal signal(1.0, t.clock());
        signal.playing(bytes.data(), static_cast<int>(bytes.size()), AudioFormat{1, 1000, e.encoding});
        t.now = 10;
        std::vector<float> heard;
        signal.latest(0, 4, heard);
        EXPECT_EQ(heard, (std::vector<float>{0.5f, -0.25f, 0.125f, -1.0f}));
    }
}

// A steady tone played in buffers and looked at 25 times a second: the triggered trace stands still
// from one picture to the next, and the levels and spectrum read the tone.
TEST(SignalAnalysis, ASteadyToneStandsStill) {
    for (const double frequency : {997.0, 100.0, 4321.0}) {
        ManualClock t;
        PlayedSignal signal(1.0, t.clock());
        SignalAnalysis analysis(signal, 200);
        const int rate = 48000, frames = 4096;
        const AudioFormat format{1, rate, SampleEncoding::Signed16};
        std::vector<float> firstTrace;
        int pictures = 0;
        for (int b = 0; b < 12; ++b) {
            std::vector<double> v;
            for (int i = 0; i < frames; ++i)
                v.push_back(0.9 * std::sin(2 * std::numbers::pi * frequency * (b * frames + i) / rate));
            const auto bytes = pcm16(v);
            const double bufferMs = 1000.0 * frames / rate;
            t.now = b * bufferMs;
            signal.playing(bytes.data(), static_cast<int>(bytes.size()), format);
            for (double at = t.now; at < (b + 1) * bufferMs; at += 40) {
                t.now = at;
                if (b < 2)
                    continue; // the first 100 ms fill the search range
                analysis.update();
                const ChannelPicture& picture = analysis.channel(0);
                ASSERT_TRUE(picture.triggered) << frequency;
                EXPECT_NEAR(picture.scope.front(), 0.0, 0.01) << frequency;
                if (firstTrace.empty()) {
                    firstTrace = picture.scope;
                    continue;
                }
                ++pictures;
                double worst = 0;
                for (std::size_t i = 0; i < firstTrace.size(); ++i)
                    worst = std::max(worst, static_cast<double>(std::fabs(picture.scope[i] - firstTrace[i])));
                // Up to the error of drawing straight lines between samples (A w^2 / 8, twice).
                const double w = 2 * std::numbers::pi * frequency / rate;
                EXPECT_LT(worst, 0.9 * w * w / 4 + 0.01) << frequency << " Hz, picture at " << at << " ms";
                EXPECT_NEAR(picture.levels.peakDb, 20 * std::log10(0.9), 0.05);
                EXPECT_NEAR(picture.levels.rmsDb, 20 * std::log10(0.9) - 3.0103, 0.05);
            }
        }
        EXPECT_GT(pictures, 20) << frequency;
        // Four periods or more on screen.
        EXPECT_GE(analysis.scopeMs(), 4000.0 / frequency) << frequency;
        EXPECT_LE(analysis.scopeMs(), 2.5 * 4000.0 / frequency + 1) << frequency;
        const std::vector<double>& cells = analysis.channel(0).spectrum;
        const auto loudest = std::max_element(cells.begin(), cells.end()) - cells.begin();
        EXPECT_NEAR(loudest, LogFrequencyAxis(rate).position(frequency) * 200, 3) << frequency;
    }
}

// Two channels of equal tones look alike and clean, wherever their frequencies fall between the
// transform's bins: full scale 523 Hz on the left and 527.5 Hz on the right (a beat of 4.5 Hz) at
// 48000 samples/s, as the output plays them, 16-bit and interleaved.
TEST(SignalAnalysis, TwoEqualTonesLookAlikeAndCleanInBothChannels) {
    ManualClock t;
    PlayedSignal signal(1.0, t.clock());
    constexpr int kCells = 320;
    SignalAnalysis analysis(signal, kCells);
    const int rate = 48000, frames = 4096;
    const double frequency[2] = {523.0, 527.5};
    for (int b = 0; b < 6; ++b) {
        std::vector<double> v;
        for (int i = 0; i < frames; ++i)
            for (const double f : frequency)
                v.push_back(std::sin(2 * std::numbers::pi * f * (b * frames + i) / rate));
        const auto bytes = pcm16(v);
        t.now = b * 1000.0 * frames / rate;
        signal.playing(bytes.data(), static_cast<int>(bytes.size()),
                       AudioFormat{2, rate, SampleEncoding::Signed16});
    }
    t.now += 50;
    analysis.update();
    ASSERT_EQ(analysis.channels(), 2);
    const LogFrequencyAxis axis(rate);
    int lobe[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(frequency[c]);
        const std::vector<double>& cells = analysis.channel(c).spectrum;
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(kCells));
        const auto loudest = std::max_element(cells.begin(), cells.end()) - cells.begin();
        EXPECT_NEAR(loudest, axis.position(frequency[c]) * kCells, 1.5);
        EXPECT_GT(cells[static_cast<std::size_t>(loudest)], -1.0) << "a full-scale tone reads about 0 dBFS";
        for (int i = 0; i < kCells; ++i) {
            const double centre = axis.frequency((i + 0.5) / kCells);
            const double level = cells[static_cast<std::size_t>(i)];
            if (level > -60)
                ++lobe[c];
            // Away from the tone (more than a sixth of an octave) nothing shows above the floor of
            // what 16 bits can hold.
            if (std::fabs(std::log2(centre / frequency[c])) > 1.0 / 6) {
                EXPECT_LT(level, -110.0) << "at " << centre << " Hz";
            }
        }
    }
    EXPECT_NEAR(lobe[0], lobe[1], 1) << "the two peaks are as wide";
}

TEST(SignalAnalysis, TimeBaseSteps) {
    const struct {
        double period;
        double ms;
    } cases[] = {{48.0, 5}, {480.0, 50}, {48000.0 / 4321, 1}, {0, 20}, {48000.0, 100}, {4800 / 4.0, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(SignalAnalysis::timeBaseMs(c.period, 48000), c.ms) << c.period;
}

} // namespace
} // namespace tovin
