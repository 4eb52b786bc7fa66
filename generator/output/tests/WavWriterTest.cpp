// WavWriter: a valid file after every append, silence levels, and reported I/O errors.
#include "WavWriter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/resource.h>

using namespace tovin;

namespace {

std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Checks the header against the data actually in the file.
void expectValid(const std::vector<std::uint8_t>& f, int rate, int bits, std::uint32_t dataBytes) {
    ASSERT_GE(f.size(), 44u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(f, 16), 16u);
    EXPECT_EQ(le16(f, 20), 1);
    EXPECT_EQ(le16(f, 22), 1);
    EXPECT_EQ(le32(f, 24), static_cast<std::uint32_t>(rate));
    EXPECT_EQ(le32(f, 28), static_cast<std::uint32_t>(rate * bits / 8));
    EXPECT_EQ(le16(f, 32), bits / 8);
    EXPECT_EQ(le16(f, 34), bits);
    EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 40), "data");
    EXPECT_EQ(le32(f, 40), dataBytes);
    const std::uint32_t padded = dataBytes + dataBytes % 2;
    EXPECT_EQ(le32(f, 4), 36 + padded);
    EXPECT_EQ(f.size(), 44 + padded);
}

} // namespace

TEST(WavWriter, FileIsCompleteAfterEveryAppend) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/tone.wav";
    WavWriter w(path, 44100, 16);
    expectValid(readAll(path), 44100, 16, 0);
    const std::vector<std::uint8_t> data{0x01, 0x02, 0xFF, 0x7F};
    w.append(data.data(), 4);
    expectValid(readAll(path), 44100, 16, 4);
    w.appendSilence(3);
    const auto f = readAll(path);
    expectValid(f, 44100, 16, 10);
    EXPECT_EQ(std::vector<std::uint8_t>(f.begin() + 44, f.end()),
              (std::vector<std::uint8_t>{0x01, 0x02, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0}));
    w.close();
    expectValid(readAll(path), 44100, 16, 10);
}

TEST(WavWriter, EightBitSilenceIsTheZeroLineAndOddSizesArePadded) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/tone8.wav";
    WavWriter w(path, 11025, 8);
    w.appendSilence(3);
    auto f = readAll(path);
    expectValid(f, 11025, 8, 3);
    EXPECT_EQ(std::vector<std::uint8_t>(f.begin() + 44, f.begin() + 47),
              (std::vector<std::uint8_t>{128, 128, 128}));
    EXPECT_EQ(f[47], 0) << "pad byte";
    const std::uint8_t one = 200;
    w.append(&one, 1); // overwrites the pad byte
    f = readAll(path);
    expectValid(f, 11025, 8, 4);
    EXPECT_EQ(f[47], 200);
    w.appendSilence(20000); // more than one internal chunk
    expectValid(readAll(path), 11025, 8, 20004);
}

TEST(WavWriter, IoErrorsAreReported) {
    QTemporaryDir dir;
    EXPECT_THROW(WavWriter(dir.path().toStdString() + "/missing/tone.wav", 44100, 16), WavWriteError);
    EXPECT_THROW(WavWriter(dir.path().toStdString() + "/x.wav", 44100, 12), WavWriteError);
    // A full device: /dev/full accepts the open and fails every write.
    EXPECT_THROW(WavWriter("/dev/full", 44100, 16), WavWriteError);
    WavWriter w(dir.path().toStdString() + "/closed.wav", 44100, 16);
    w.close();
    const std::uint8_t b[2] = {0, 0};
    EXPECT_THROW(w.append(b, 2), WavWriteError);
}

TEST(WavWriter, AFailedAppendCutsTheFileBackToWhatTheHeaderDescribes) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/limited.wav";
    // A file-size limit of 1000 bytes for this process; the write then fails with EFBIG.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    limited.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string error;
    {
        WavWriter w(path, 11025, 8);
        w.appendSilence(501); // odd: followed by a pad byte
        const std::vector<std::uint8_t> more(600, 7);
        try {
            w.append(more.data(), static_cast<int>(more.size()));
        } catch (const WavWriteError& e) {
            error = e.what();
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(error, "Cannot write to file \"" + path + "\". File too large");
    const auto f = readAll(path);
    expectValid(f, 11025, 8, 501);
    EXPECT_EQ(f.back(), 0) << "pad byte";
}
