#include "EngineFixture.h"
#include "SampleSynth.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <numbers>

// Counts heap allocations, to hold the fill handler to "no allocation per buffer".
static long g_allocations = 0;
// Not inlined either way: g++ would otherwise see malloc() meet operator delete, or free() meet a
// pointer from operator new, and warn, not knowing that the two are one pair.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tovin::test {
namespace {

constexpr long double kTwoPi = 2.0L * std::numbers::pi_v<long double>;
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

class Fill : public EngineTest {
protected:
    // Switching on: recompute, then count and phase from 0.
    void switchOn() {
        recompute();
        state.SampleCount = 0;
        state.Phase = 0.0;
    }
    bool fill(int bits, int samples) {
        buffer.assign(static_cast<std::size_t>(samples * bits / 8), 0xAA);
        int size = static_cast<int>(buffer.size());
        const bool result = AudioOut1FillBuffer(state, fields, *encodingWithBits(bits), buffer.data(), size);
        EXPECT_EQ(size, static_cast<int>(buffer.size())); // Size is never changed
        return result;
    }
    std::int16_t sample16(int i) const {
        return static_cast<std::int16_t>(buffer[2 * i] | (buffer[2 * i + 1] << 8));
    }
    // The output as it behaves: the first round is played whole when its first fill says true,
    // later buffers only while the fill says true. Returns the samples heard.
    long heardSamples(int bits, int buffers, int bufferBytes, long limit = 100000000) {
        const int samples = bufferBytes * 8 / bits;
        if (!fill(bits, samples))
            return 0;
        long heard = samples;
        for (int i = 1; i < buffers; ++i) {
            fill(bits, samples);
            heard += samples;
        }
        while (heard < limit && fill(bits, samples))
            heard += samples;
        return heard;
    }
    std::vector<std::uint8_t> buffer;
};

TEST_F(Fill, SixteenBitSamplesAreLittleEndianCurrentSample) {
    switchOn();
    ASSERT_TRUE(fill(16, 64));
    EngineState model;
    model.PhaseInc = state.StartRatio * kTwoPi;
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(sample16(i), nextsample(model, false, 0)) << i;
    EXPECT_EQ(state.SampleCount, 64);
    EXPECT_EQ(state.CurrentSample, sample16(63));
}

TEST_F(Fill, EightBitByteMapping) {
    // An ended tone repeats CurrentSample, which shows the packing of any value.
    const struct {
        std::int32_t value;
        std::uint8_t byte;
    } cases[] = {{32767, 255}, {0, 128},    {-32767, 1}, {16384, 192},
                 {-255, 128},  {-256, 127}, {255, 128},  {256, 129}};
    fields.setChecked(ToneCheck::chkLoop, false);
    for (const auto& c : cases) {
        state.ToneSamples = 0;
        state.CurrentSample = c.value;
        EXPECT_FALSE(fill(8, 3));
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(3, c.byte)) << c.value;
        EXPECT_FALSE(fill(16, 1));
        EXPECT_EQ(sample16(0), static_cast<std::int16_t>(c.value));
    }
}

TEST_F(Fill, NonLoopingThreeSecondToneIsHeardForEightBuffers) {
    fields.setChecked(ToneCheck::chkLoop, false);
    switchOn();
    ASSERT_EQ(state.ToneSamples, 66150);
    EXPECT_EQ(heardSamples(16, 4, 16384), 65536);
    // The buffer in which the period ends repeats the last value after it and counts on.
    EXPECT_EQ(state.SampleCount, 9 * 8192);
    EXPECT_EQ(sample16(8191), state.CurrentSample);
    EXPECT_EQ(sample16(66150 - 8 * 8192), state.CurrentSample);
    EXPECT_FALSE(fill(16, 8192)); // and every later one says false
}

TEST_F(Fill, FirstFillDecidesForShortTones) {
    fields.setChecked(ToneCheck::chkLoop, false);
    const struct {
        std::int32_t toneSamples;
        bool firstFill;
    } cases[] = {{8192, false}, {8193, true}, {1, false}, {0, false}, {-5, false}};
    for (const auto& c : cases) {
        state.SampleCount = 0;
        state.ToneSamples = c.toneSamples;
        EXPECT_EQ(fill(16, 8192), c.firstFill) << c.toneSamples;
    }
    // A tone that ends inside the first round still plays that whole round.
    state.SampleCount = 0;
    state.ToneSamples = 10000;
    EXPECT_EQ(heardSamples(16, 4, 16384), 4 * 8192);
}

TEST_F(Fill, LoopRestartsThePeriodAndTheSweep) {
    fields.setActivePage(TonePage::Sweep);
    fields.setText(ToneText::Duration, "1");
    switchOn();
    ASSERT_EQ(state.ToneSamples, 22050);
    const double startInc = state.PhaseInc;
    ASSERT_TRUE(fill(16, 22049));
    EXPECT_GT(state.PhaseInc, startInc * 50);
    const double phase = state.Phase;
    ASSERT_TRUE(fill(16, 1));
    EXPECT_EQ(state.SampleCount, 0);
    EXPECT_EQ(state.PhaseInc, startInc);
    EXPECT_NE(state.Phase, phase); // the phase runs on: no jump back to 0
    EXPECT_NE(state.Phase, 0.0);
}

TEST_F(Fill, ShortenedPeriodRestartsAtOnce) {
    fields.setActivePage(TonePage::Sweep);
    switchOn();
    ASSERT_TRUE(fill(16, 30000));
    fields.setText(ToneText::Duration, "1");
    recompute(); // 22050 samples now, below the 30000 reached
    ASSERT_TRUE(fill(16, 1));
    EXPECT_EQ(state.SampleCount, 0);
    EXPECT_EQ(state.PhaseInc, static_cast<double>(state.StartRatio * kTwoPi));
}

TEST_F(Fill, LoopWithoutPeriodPlaysOnAndTheCountNeverOverflows) {
    fields.setActivePage(TonePage::Sweep);
    fields.setText(ToneText::Duration, "0");
    switchOn();
    ASSERT_EQ(state.ToneSamples, 0);
    ASSERT_TRUE(fill(16, 100));
    EXPECT_EQ(state.SampleCount, 100); // no restart: the sweep keeps stepping
    EXPECT_NE(state.PhaseInc, static_cast<double>(state.StartRatio * kTwoPi));

    // After hours of play the count goes on from 0 instead of overflowing.
    state.SampleCount = kMax - 2;
    ASSERT_TRUE(fill(16, 4));
    EXPECT_EQ(state.SampleCount, 1);

    // A non-looping tone that has ended stays ended at the top of the range.
    fields.setChecked(ToneCheck::chkLoop, false);
    state.SampleCount = kMax - 1;
    EXPECT_FALSE(fill(16, 4));
    EXPECT_EQ(state.SampleCount, kMax);
}

TEST_F(Fill, HugeDurationSaturatesAndStillPlays) {
    fields.setText(ToneText::Duration, "99999999999999");
    switchOn();
    ASSERT_EQ(state.ToneSamples, kMax);
    state.SampleCount = kMax - 2;
    ASSERT_TRUE(fill(16, 4));
    EXPECT_EQ(state.SampleCount, 2); // restarted at kMax
}

TEST_F(Fill, EightBitGapHoldsTheValueAndStopsThePhase) {
    fields.setBandwidthText("22050");
    fields.setText(ToneText::Pulses, "10");
    switchOn();
    ASSERT_EQ(state.Fs, 44100);
    ASSERT_TRUE(fill(8, 2205)); // the open half of the first pulse period
    const double phase = state.Phase;
    const std::uint8_t last = buffer.back();
    ASSERT_TRUE(fill(8, 2205)); // the gap
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(2205, last));
    EXPECT_EQ(state.Phase, phase);
    ASSERT_TRUE(fill(8, 1)); // the next pulse continues the waveform
    EXPECT_EQ(state.Phase, static_cast<double>(static_cast<long double>(phase) + state.PhaseInc));
}

TEST_F(Fill, SixteenBitGapIsSilentAtTheRestingLevel) {
    fields.setBandwidthText("22050");
    fields.setText(ToneText::Pulses, "10");
    fields.setChecked(ToneCheck::chkPositiveOffset, true);
    fields.setText(ToneText::fEdit, "1234");
    switchOn();
    ASSERT_TRUE(fill(16, 4410));
    for (int i = 2205; i < 4410; ++i)
        ASSERT_EQ(sample16(i), 16384) << i;
    EXPECT_NE(sample16(2204), 16384);
}

TEST_F(Fill, LiveInputsAreReadWithoutRecompute) {
    switchOn();
    fields.setWaveFormIndex(-1);
    ASSERT_TRUE(fill(16, 16));
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(32, 0));
    fields.setWaveFormIndex(1);
    ASSERT_TRUE(fill(16, 16));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(std::abs(sample16(i)), 32767);
    // Loop off takes effect at once: the default period has long been passed after a restart count.
    state.SampleCount = state.ToneSamples;
    fields.setChecked(ToneCheck::chkLoop, false);
    EXPECT_FALSE(fill(16, 16));
}

TEST_F(Fill, OddSizeAtSixteenBitsLeavesNoStaleByte) {
    switchOn();
    buffer.assign(5, 0xAA);
    int size = 5;
    ASSERT_TRUE(AudioOut1FillBuffer(state, fields, SampleEncoding::Signed16, buffer.data(), size));
    EXPECT_EQ(state.SampleCount, 2);
    EXPECT_EQ(buffer[4], 0);
}

TEST_F(Fill, AllocatesNothingPerBuffer) {
    fields.setActivePage(TonePage::Sweep);
    fields.setText(ToneText::Pulses, "7");
    switchOn();
    std::vector<std::uint8_t> out(16384);
    for (int bits : {16, 8}) {
        for (int wave : {0, 1, 2}) {
            fields.setWaveFormIndex(wave);
            int size = static_cast<int>(out.size());
            const long before = g_allocations;
            AudioOut1FillBuffer(state, fields, *encodingWithBits(bits), out.data(), size);
            EXPECT_EQ(g_allocations, before) << bits << " bits, wave " << wave;
        }
    }
}

} // namespace
} // namespace tovin::test
