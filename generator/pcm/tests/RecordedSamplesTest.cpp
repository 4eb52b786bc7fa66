// Recordings in every layout a recorder writes, read as shares of full scale: the output's
// encodings as PcmFormat reads them, 32-bit integers and floats beside them.
#include "RecordedSamples.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tovin {
namespace {

// Copies the values as they lie in memory, in the host's byte order, so the wider integer and
// float rows need not spell out bytes. Callers name T explicitly, as it sets the sample width.
template <typename T> std::vector<std::uint8_t> bytesOf(std::initializer_list<T> values) {
    std::vector<std::uint8_t> out(values.size() * sizeof(T));
    std::size_t at = 0;
    for (const T v : values) {
        std::memcpy(out.data() + at, &v, sizeof v);
        at += sizeof v;
    }
    return out;
}

TEST(RecordedSamples, EveryLayoutReadsAsSharesOfFullScale) {
    struct Case {
        const char* name;
        RecordingLayout layout;
        std::vector<std::uint8_t> bytes; // two frames
        std::vector<double> firstChannel;
        double largest;
    };
    // In the 16-bit row, 00 80 is -32768 and FF 7F is 32767, each over 32768; the other two
    // samples belong to the second channel and must not appear in the result. The 24-bit 00 00 40
    // is 4194304 / 8388608 = 0.5. Floats are expected unscaled, so 1.5 stays above full scale.
    const Case cases[] = {
        {"8 bit", {8, false, 1}, {0x00, 0xFF}, {-1.0, 127.0 / 128}, 127.0 / 128},
        {"16 bit stereo",
         {16, false, 2},
         {0x00, 0x80, 0x01, 0x00, 0xFF, 0x7F, 0x00, 0x00},
         {-1.0, 32767.0 / 32768},
         32767.0 / 32768},
        {"24 bit", {24, false, 1}, {0x00, 0x00, 0x80, 0x00, 0x00, 0x40}, {-1.0, 0.5}, 8388607.0 / 8388608},
        {"32 bit",
         {32, false, 1},
         bytesOf<std::int32_t>({-2147483647 - 1, 1073741824}),
         {-1.0, 0.5},
         2147483647.0 / 2147483648},
        {"float", {32, true, 1}, bytesOf<float>({-0.25f, 1.5f}), {-0.25, 1.5}, 1.0},
        {"double stereo", {64, true, 2}, bytesOf<double>({0.125, 9.0, -1.0, 9.0}), {0.125, -1.0}, 1.0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.layout.supported()) << c.name;
        std::vector<double> out{7.0}; // appended to
        appendRecordedChannel(c.bytes.data(), 2, c.layout, 0, out);
        // The checks below index out[1] and out[2], so a wrong count must end the test here.
        ASSERT_EQ(out.size(), 3u) << c.name;
        EXPECT_EQ(out[0], 7.0);
        EXPECT_DOUBLE_EQ(out[1], c.firstChannel[0]) << c.name;
        EXPECT_DOUBLE_EQ(out[2], c.firstChannel[1]) << c.name;
        EXPECT_DOUBLE_EQ(c.layout.largestValue(), c.largest) << c.name;
        // The output's encodings read as the output's format does.
        if (const auto format = c.layout.pcm()) {
            EXPECT_DOUBLE_EQ(out[1], format->unit(c.bytes.data())) << c.name;
        }
    }
    // A 12-bit width, a 16-bit float and zero channels are unsupported, and the reader must append
    // nothing for them even when called without asking supported() first.
    for (const RecordingLayout bad :
         {RecordingLayout{12, false, 1}, RecordingLayout{16, true, 1}, RecordingLayout{16, false, 0}}) {
        EXPECT_FALSE(bad.supported());
        std::vector<double> out;
        const std::uint8_t bytes[8] = {};
        appendRecordedChannel(bytes, 2, bad, 0, out);
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
} // namespace tovin
