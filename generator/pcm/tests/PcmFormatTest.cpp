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
    ASSERT_EQ(resolutionEncodings().size(), 2u);
    EXPECT_EQ(resolutionEncoding(0), SampleEncoding::Unsigned8);
    EXPECT_EQ(resolutionEncoding(1), SampleEncoding::Signed16);
    // As the output's quantization rule limits 8 x index + 8: nothing chosen gives 8 bits.
    EXPECT_EQ(resolutionEncoding(-1), SampleEncoding::Unsigned8);
    EXPECT_TRUE(encodingInfo(SampleEncoding::Unsigned8).holdsInPulseGaps);
    EXPECT_FALSE(encodingInfo(SampleEncoding::Signed16).holdsInPulseGaps);
}

} // namespace
} // namespace tovin
