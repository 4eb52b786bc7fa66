// The PCM format: every encoding of the table round-trips its whole range, packs the engine's values
// as the sample path has always packed them, and lays frames out channel by channel.
#include "PcmFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tovin {
namespace {

std::vector<std::int32_t> probes(const SampleEncodingInfo& e) {
    return {e.lowest, e.lowest + 1, e.lowest / 3, -1, 0, 1, e.highest / 3, e.highest - 1, e.highest};
}

TEST(PcmFormat, EveryEncodingRoundTripsItsWholeRange) {
    ASSERT_FALSE(sampleEncodings().empty());
    for (const SampleEncodingInfo& e : sampleEncodings()) {
        SCOPED_TRACE(e.name);
        if (e.floating)
            continue; // FloatSamplesAreSharesOfFullScale
        const PcmFormat pcm(e.encoding, 2);
        EXPECT_EQ(pcm.sampleBytes(), e.bytes);
        EXPECT_EQ(pcm.frameBytes(), 2 * e.bytes);
        EXPECT_EQ(encodingWithBits(e.bits), e.encoding);
        std::vector<std::uint8_t> sample(static_cast<std::size_t>(e.bytes));
        for (const std::int32_t v : probes(e)) {
            pcm.setValue(sample.data(), v);
            EXPECT_EQ(pcm.value(sample.data()), v);
            // As a share of full scale and back.
            const double u = pcm.unit(sample.data());
            EXPECT_GE(u, -1.0);
            EXPECT_LT(u, 1.0);
            pcm.setUnit(sample.data(), u);
            EXPECT_EQ(pcm.value(sample.data()), v);
        }
        // Values beyond the range are limited to it, halves rounded away from zero.
        pcm.setValue(sample.data(), e.highest + 1e6);
        EXPECT_EQ(pcm.value(sample.data()), e.highest);
        pcm.setValue(sample.data(), e.lowest - 1e6);
        EXPECT_EQ(pcm.value(sample.data()), e.lowest);
        pcm.setValue(sample.data(), 2.5);
        EXPECT_EQ(pcm.value(sample.data()), 3);
        pcm.setValue(sample.data(), -2.5);
        EXPECT_EQ(pcm.value(sample.data()), -3);
        // Silence is the value 0, also in a tail shorter than a sample.
        std::vector<std::uint8_t> silence(static_cast<std::size_t>(3 * e.bytes + 1), 0x55);
        pcm.fillSilence(silence.data(), silence.size());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pcm.value(silence.data() + i * e.bytes), 0.0);
        EXPECT_EQ(silence.back(), silence.front());
    }
}

TEST(PcmFormat, EngineValuesArePackedAsTheSamplePathPacksThem) {
    const std::int32_t values[] = {32767, 0, -32767, 16384, -255, -256, 255, 256};
    std::uint8_t bytes[8];
    PcmFormat(SampleEncoding::Unsigned8, 1).encodeEngine(values, 8, bytes);
    // value div 256 + 128, the division truncating toward zero
    const std::uint8_t eight[] = {255, 128, 1, 192, 128, 127, 128, 129};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bytes[i], eight[i]) << i;

    std::uint8_t wide[16];
    PcmFormat(SampleEncoding::Signed16, 1).encodeEngine(values, 8, wide);
    EXPECT_EQ(wide[0], 0xFF);
    EXPECT_EQ(wide[1], 0x7F);
    EXPECT_EQ(wide[4], 0x01);
    EXPECT_EQ(wide[5], 0x80);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(PcmFormat(SampleEncoding::Signed16, 1).value(wide + 2 * i), values[i]);

    const std::int32_t deep[] = {8388607, -8388607, 4194304, -1};
    std::uint8_t packed[12];
    const PcmFormat s24(SampleEncoding::Signed24, 1);
    s24.encodeEngine(deep, 4, packed);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s24.value(packed + 3 * i), deep[i]);
    EXPECT_EQ(s24.engineScale(), 8388607);
}

TEST(PcmFormat, ChannelsAreReadFrameByFrameAsSharesOfFullScale) {
    const std::uint8_t eight[] = {0x00, 0x80, 0xFF};
    std::vector<float> out;
    PcmFormat(SampleEncoding::Unsigned8, 1).appendChannel(eight, 3, 0, out);
    EXPECT_EQ(out, (std::vector<float>{-1.0f, 0.0f, 127.0f / 128}));

    // Two channels of 16 bit: left -32768, 1; right 32767, -1; then half a frame.
    const std::uint8_t stereo[] = {0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00, 0xFF, 0xFF, 0x12, 0x34};
    const PcmFormat s16(SampleEncoding::Signed16, 2);
    out.clear();
    s16.appendChannel(stereo, sizeof stereo, 0, out);
    EXPECT_EQ(out, (std::vector<float>{-1.0f, 1.0f / 32768}));
    out.clear();
    s16.appendChannel(stereo, sizeof stereo, 1, out);
    EXPECT_EQ(out, (std::vector<float>{32767.0f / 32768, -1.0f / 32768}));
    out.clear();
    s16.appendChannel(stereo, sizeof stereo, 2, out); // no such channel
    EXPECT_TRUE(out.empty());

    const std::uint8_t wide[] = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F};
    out.clear();
    PcmFormat(SampleEncoding::Signed24, 1).appendChannel(wide, 6, 0, out);
    EXPECT_EQ(out, (std::vector<float>{-1.0f, 8388607.0f / 8388608}));
}

TEST(PcmFormat, TheResolutionListNamesItsEncodingsInOrder) {
    ASSERT_EQ(resolutionEncodings().size(), 5u);
    EXPECT_EQ(resolutionEncoding(0), SampleEncoding::Unsigned8);
    EXPECT_EQ(resolutionEncoding(1), SampleEncoding::Signed16);
    // The wider ones after the two of old, which keep their places.
    EXPECT_EQ(resolutionEncoding(2), SampleEncoding::Signed24);
    EXPECT_EQ(resolutionEncoding(3), SampleEncoding::Signed32);
    EXPECT_EQ(resolutionEncoding(4), SampleEncoding::Float32);
    EXPECT_EQ(resolutionEncoding(99), SampleEncoding::Float32);
    // As the output's quantization rule limits 8 x index + 8: nothing chosen gives 8 bits.
    EXPECT_EQ(resolutionEncoding(-1), SampleEncoding::Unsigned8);
    EXPECT_TRUE(encodingInfo(SampleEncoding::Unsigned8).holdsInPulseGaps);
    EXPECT_FALSE(encodingInfo(SampleEncoding::Signed16).holdsInPulseGaps);
}

TEST(PcmFormat, FloatSamplesAreSharesOfFullScale) {
    const PcmFormat f(SampleEncoding::Float32, 1);
    EXPECT_EQ(encodingWithBits(32), SampleEncoding::Signed32); // bits name the integer encoding
    std::uint8_t sample[4];
    for (const double u : {-1.0, -0.5, -0x1p-31, 0.0, 0x1p-24, 0.25, 1.0 - 0x1p-24, 1.0}) {
        f.setUnit(sample, u);
        EXPECT_EQ(f.unit(sample), u);
    }
    // Limited to full scale; no rounding to whole steps.
    f.setUnit(sample, 1.5);
    EXPECT_EQ(f.unit(sample), 1.0);
    f.setUnit(sample, -7.0);
    EXPECT_EQ(f.unit(sample), -1.0);
    f.setValue(sample, 2.5);
    EXPECT_EQ(f.value(sample), 2.5);
    // IEEE single precision, little-endian: 0.5 is 0x3F000000.
    f.setUnit(sample, 0.5);
    EXPECT_EQ(sample[3], 0x3F);
    EXPECT_EQ(sample[0] | sample[1] | sample[2], 0);
    f.negate(sample);
    EXPECT_EQ(f.unit(sample), -0.5);
    f.silence(sample);
    EXPECT_EQ(f.unit(sample), 0.0);

    // The engine's values on the scale of 2^31 - 1: level 100 is 1.0, one step 2^-31.
    const std::int32_t values[] = {2147483647, -2147483647, 1, 0, 1073741824, -3};
    std::uint8_t out[24];
    f.encodeEngine(values, 6, out);
    EXPECT_EQ(f.unit(out), 1.0);
    EXPECT_EQ(f.unit(out + 4), -1.0);
    EXPECT_EQ(f.unit(out + 8), 0x1p-31);
    EXPECT_EQ(f.unit(out + 12), 0.0);
    EXPECT_EQ(f.unit(out + 16), 0.5);
    EXPECT_EQ(f.unit(out + 20), -3 * 0x1p-31);
    EXPECT_EQ(f.engineScale(), 2147483647);
    EXPECT_EQ(f.restingLevel(), 1073741824);

    const PcmFormat s32(SampleEncoding::Signed32, 1);
    s32.encodeEngine(values, 6, out);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s32.value(out + 4 * i), values[i]);
}

// The buffer-size list counts the bytes of 16-bit samples of one channel (bytes at 8 bits), so a
// buffer lasts as long at every resolution above 8 bits.
TEST(PcmFormat, BufferBytesHoldTheSamplesOfSixteenBitsPerChannel) {
    EXPECT_EQ(PcmFormat(SampleEncoding::Unsigned8, 1).bufferBytes(16384), 16384);
    EXPECT_EQ(PcmFormat(SampleEncoding::Unsigned8, 2).bufferBytes(4096), 8192);
    EXPECT_EQ(PcmFormat(SampleEncoding::Signed16, 1).bufferBytes(64536), 64536);
    EXPECT_EQ(PcmFormat(SampleEncoding::Signed16, 2).bufferBytes(16384), 32768);
    EXPECT_EQ(PcmFormat(SampleEncoding::Signed24, 1).bufferBytes(16384), 24576);
    EXPECT_EQ(PcmFormat(SampleEncoding::Signed24, 2).bufferBytes(64536), 193608);
    EXPECT_EQ(PcmFormat(SampleEncoding::Signed32, 1).bufferBytes(4096), 8192);
    EXPECT_EQ(PcmFormat(SampleEncoding::Float32, 2).bufferBytes(64536), 258144);
    for (const SampleEncodingInfo& e : sampleEncodings()) {
        const PcmFormat pcm(e.encoding, 1);
        EXPECT_EQ(pcm.bufferBytes(16384) / pcm.sampleBytes(), e.bits == 8 ? 16384 : 8192) << e.name;
    }
}

// Dither: the engine computes 65536 times finer; each sample gets triangular noise of +-1 step and
// is rounded to the nearest step. The same seed gives the same bytes.
TEST(PcmFormat, DitherAddsTriangularNoiseOfOneStepBeforeRounding) {
    const PcmFormat plain(SampleEncoding::Signed16, 1);
    const PcmFormat d = plain.withDither(7);
    EXPECT_TRUE(d.dithered());
    EXPECT_EQ(d.engineScale(), 32767 * 65536);
    EXPECT_EQ(d.restingLevel(), 16384 * 65536);
    EXPECT_FALSE(PcmFormat(SampleEncoding::Signed24, 1).withDither(7).dithered());
    EXPECT_FALSE(PcmFormat(SampleEncoding::Float32, 1).withDither(7).dithered());

    // 100.25 steps: the output is 99, 100 or 101 and its mean is the value, as TPDF makes it.
    constexpr int kCount = 200000;
    std::vector<std::int32_t> values(kCount, static_cast<std::int32_t>(100.25 * 65536));
    std::vector<std::uint8_t> out(2 * kCount);
    DitherNoise noise;
    d.encodeEngine(values.data(), kCount, out.data(), &noise);
    double sum = 0.0, square = 0.0;
    for (int i = 0; i < kCount; ++i) {
        const double v = d.value(out.data() + 2 * i);
        ASSERT_GE(v, 99.0);
        ASSERT_LE(v, 101.0);
        sum += v;
        square += (v - 100.25) * (v - 100.25);
    }
    EXPECT_NEAR(sum / kCount, 100.25, 0.01);
    // The error's power is a quarter of a step squared whatever the value: the noise's 1/6 and the
    // rounding's 1/12.
    EXPECT_NEAR(square / kCount, 0.25, 0.01);

    // Reproducible from its seed; another seed or another stream is other noise.
    const auto encoded = [&](std::uint32_t seed, std::uint32_t stream) {
        DitherNoise n;
        n.setStream(stream);
        std::vector<std::uint8_t> bytes(2000);
        plain.withDither(seed).encodeEngine(values.data(), 1000, bytes.data(), &n);
        return bytes;
    };
    EXPECT_EQ(encoded(7, 0), std::vector<std::uint8_t>(out.begin(), out.begin() + 2000));
    EXPECT_NE(encoded(8, 0), encoded(7, 0));
    EXPECT_NE(encoded(7, 1), encoded(7, 0));

    // 8 bits: steps of 256 on the scale of 32767, the byte 128 + step; full scale is limited.
    const PcmFormat d8 = PcmFormat(SampleEncoding::Unsigned8, 1).withDither(1);
    const std::int32_t edge[] = {d8.engineScale(), -d8.engineScale(), d8.restingLevel()};
    std::uint8_t bytes[3 * kMaxSampleBytes];
    DitherNoise n8;
    for (int i = 0; i < 1000; ++i) {
        d8.encodeEngine(edge, 3, bytes, &n8);
        EXPECT_GE(bytes[0], 254);
        EXPECT_LE(bytes[1], 2);
        EXPECT_GE(bytes[2], 191);
        EXPECT_LE(bytes[2], 193);
    }
    // Without noise to draw from, the format packs as it always did.
    const std::int32_t one[] = {32767};
    plain.withDither(1).encodeEngine(one, 1, bytes);
    EXPECT_EQ(plain.value(bytes), 32767);
}

} // namespace
} // namespace tovin
