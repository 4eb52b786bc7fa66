// WavWriter: a valid file after every append, silence levels, and reported I/O errors.
#include "WavWriter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include <cerrno>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace tovin;

namespace {

// Drives WavWriter against files, a full device, pipes and an append-only file, and compares the
// resulting bytes with the expected header and samples. For seekable files the tests read the file
// back while the writer is still open, so sizes and padding must be right after each append and
// not just after close. Outputs that cannot seek are checked for fixed sizes and no padding. The
// failure tests look for WavWriteError, by its text or error number where that matters. Two tests
// change process-wide limits or signal handling and restore them at the end.
std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The bytes 44 AC 00 00 give 0xAC44, which is 44100. The top byte is cast first because
    // shifting an int of 0x80 or more by 24 would reach the sign bit. The caller makes sure that
    // at + 3 is inside the data.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Checks the header against the data actually in the file.
void expectValid(const std::vector<std::uint8_t>& f, int rate, int bits, std::uint32_t dataBytes) {
    // The offsets below reach byte 43, so a shorter file ends the check here. A file that cannot
    // be opened reads as empty and fails here too.
    ASSERT_GE(f.size(), 44u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(f, 16), 16u);
    // Format tag 1 is plain PCM; the next field is the channel count, mono.
    EXPECT_EQ(le16(f, 20), 1);
    EXPECT_EQ(le16(f, 22), 1);
    EXPECT_EQ(le32(f, 24), static_cast<std::uint32_t>(rate));
    // Bytes per second: 44100 * 16 / 8 = 88200 for 16 bit.
    EXPECT_EQ(le32(f, 28), static_cast<std::uint32_t>(rate * bits / 8));
    EXPECT_EQ(le16(f, 32), bits / 8);
    EXPECT_EQ(le16(f, 34), bits);
    EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 40), "data");
    // The data size leaves out the pad byte, while the RIFF size and the file length include it.
    // Three data bytes give 3 here, 36 + 4 = 40 at offset 4 and a file of 48 bytes.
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
    // The constructor already writes the header, so a tone without samples is a valid file of 44
    // bytes.
    expectValid(readAll(path), 44100, 16, 0);
    const std::vector<std::uint8_t> data{0x01, 0x02, 0xFF, 0x7F};
    w.append(data.data(), 4);
    expectValid(readAll(path), 44100, 16, 4);
    // append counts bytes but appendSilence counts samples: 3 samples of 16 bits add 6 bytes, 4 +
    // 6 = 10.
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
    // 8-bit WAV samples are unsigned, so their middle is 128; 16-bit samples are signed and rest
    // at 0.
    EXPECT_EQ(std::vector<std::uint8_t>(f.begin() + 44, f.begin() + 47),
              (std::vector<std::uint8_t>{128, 128, 128}));
    EXPECT_EQ(f[47], 0) << "pad byte";
    const std::uint8_t one = 200;
    w.append(&one, 1); // overwrites the pad byte
    f = readAll(path);
    expectValid(f, 11025, 8, 4);
    // Offset 44 + 3 = 47 held the pad byte and now holds the fourth sample. Four bytes are even,
    // so no new pad follows.
    EXPECT_EQ(f[47], 200);
    w.appendSilence(20000); // more than one internal chunk
    expectValid(readAll(path), 11025, 8, 20004);
}

TEST(WavWriter, IoErrorsAreReported) {
    QTemporaryDir dir;
    EXPECT_THROW(WavWriter(dir.path().toStdString() + "/missing/tone.wav", 44100, 16), WavWriteError);
    // The directory exists here, so it is the 12-bit size that is refused.
    EXPECT_THROW(WavWriter(dir.path().toStdString() + "/x.wav", 44100, 12), WavWriteError);
    // A full device: /dev/full accepts the open and fails every write.
    EXPECT_THROW(WavWriter("/dev/full", 44100, 16), WavWriteError);
    WavWriter w(dir.path().toStdString() + "/closed.wav", 44100, 16);
    w.close();
    const std::uint8_t b[2] = {0, 0};
    // Appending after close must throw, not drop the samples silently.
    EXPECT_THROW(w.append(b, 2), WavWriteError);
}

TEST(WavWriter, AFailedAppendCutsTheFileBackToWhatTheHeaderDescribes) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/limited.wav";
    // A file-size limit of 1000 bytes for this process; the write then fails with EFBIG.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise
    // the soft one again afterwards.
    rlimit limited = previous;
    limited.rlim_cur = 1000;
    // By default SIGXFSZ would end the process; with it ignored, the write returns an error
    // instead.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string error;
    {
        // The inner block destroys the writer while the limit still holds, before the file is read
        // back.
        WavWriter w(path, 11025, 8);
        w.appendSilence(501); // odd: followed by a pad byte
        const std::vector<std::uint8_t> more(600, 7);
        try {
            // The samples start at offset 44 + 501 = 545, over the pad byte, and would end at
            // 1145. At most 455 of the 600 bytes fit below the limit, so a partial write has to be
            // undone.
            w.append(more.data(), static_cast<int>(more.size()));
        } catch (const WavWriteError& e) {
            error = e.what();
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(error, "Cannot write to file \"" + path + "\". File too large");
    const auto f = readAll(path);
    // The file is back to 546 bytes: header, 501 samples and a pad byte that is 0 again, not the 7
    // of the failed append.
    expectValid(f, 11025, 8, 501);
    EXPECT_EQ(f.back(), 0) << "pad byte";
}

// An output that cannot be rewritten at its start gets a stream: the header once with the sizes
// "unknown", then the samples in order and nothing after them (no pad byte a reader would take for
// a sample). A pipe, and a file opened for appending, are such outputs.
TEST(WavWriter, AnOutputThatCannotSeekGetsAStreamWithUnknownSizes) {
    QTemporaryDir dir;
    const std::string appended = dir.path().toStdString() + "/appended.wav";
    std::ofstream(appended, std::ios::binary) << "before";
    struct Case {
        const char* name;
        // Opens the output and returns its descriptor, together with a function that fetches what
        // was written, called after the writer is closed.
        std::function<std::pair<int, std::function<std::vector<std::uint8_t>()>>()> open;
    };
    // Declared outside the case because both lambdas capture it by reference and the reading one
    // runs later.
    int pipeEnds[2] = {-1, -1};
    const Case cases[] = {
        {"pipe",
         [&] {
             EXPECT_EQ(::pipe(pipeEnds), 0);
             return std::make_pair(pipeEnds[1], std::function<std::vector<std::uint8_t>()>([&] {
                                       std::vector<std::uint8_t> bytes(1024);
                                       // One read is enough: the 49 bytes are already waiting in
                                       // the pipe, which is also why no second thread has to empty
                                       // it.
                                       const ssize_t n = ::read(pipeEnds[0], bytes.data(), bytes.size());
                                       bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
                                       ::close(pipeEnds[0]);
                                       return bytes;
                                   }));
         }},
        {"file opened for appending",
         [&] {
             // With O_APPEND every write lands at the end of the file wherever the position was
             // set, so a header could not be rewritten in place.
             const int fd = ::open(appended.c_str(), O_WRONLY | O_APPEND);
             return std::make_pair(fd, std::function<std::vector<std::uint8_t>()>([&] {
                                       const auto all = readAll(appended);
                                       // Skips the 6 bytes of "before", which must stay ahead of
                                       // the stream.
                                       return std::vector<std::uint8_t>(all.begin() + 6, all.end());
                                   }));
         }},
    };
    for (const Case& c : cases) {
        auto [fd, written] = c.open();
        ASSERT_GE(fd, 0) << c.name;
        WavWriter w(fd, "-", 11025, 8);
        EXPECT_TRUE(w.streamed()) << c.name;
        w.appendSilence(3);
        const std::uint8_t one = 200;
        w.append(&one, 1);
        w.appendSilence(1);
        w.close();
        const std::vector<std::uint8_t> f = written();
        // Five samples are an odd number of bytes, so a pad byte would show here as a length of
        // 50.
        ASSERT_EQ(f.size(), 44u + 5u) << c.name;
        EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF") << c.name;
        EXPECT_EQ(le32(f, 4), 0xFFFFFFFFu) << c.name;
        EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 40), "data") << c.name;
        EXPECT_EQ(le32(f, 40), 0xFFFFFFFFu) << c.name;
        EXPECT_EQ(le32(f, 24), 11025u) << c.name;
        EXPECT_EQ(std::vector<std::uint8_t>(f.begin() + 44, f.end()),
                  (std::vector<std::uint8_t>{128, 128, 128, 200, 128}))
            << c.name;
    }
    // A file written from its start keeps its exact sizes.
    const std::string plain = dir.path().toStdString() + "/plain.wav";
    WavWriter w(::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), plain, 11025, 8);
    EXPECT_FALSE(w.streamed());
}

// The reader of a pipe that has gone away is told apart from other failures by its error number.
TEST(WavWriter, AReaderThatWentAwayIsReportedAsABrokenPipe) {
    // Ignoring SIGPIPE lets the write return EPIPE; by default the signal would end the test
    // process.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    try {
        // The header is written on construction, so the failure comes without any append.
        WavWriter w(ends[1], "-", 11025, 16);
        ADD_FAILURE() << "the header went into a pipe without a reader";
    } catch (const WavWriteError& e) {
        EXPECT_EQ(e.error(), EPIPE) << e.what();
    }
    std::signal(SIGPIPE, previous);
}
