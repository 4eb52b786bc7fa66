#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tovin {

// An I/O failure while writing a WAV file; the text names the file and the system's reason.
class WavWriteError : public std::runtime_error {
public:
    explicit WavWriteError(const std::string& what, int error = 0)
        : std::runtime_error(what), m_error(error) {}
    // The system's error number, 0 when the failure was not the system's.
    int error() const { return m_error; }

private:
    int m_error;
};

// Writes a RIFF/WAVE PCM file, mono or with interleaved channels (8-bit unsigned or 16-bit signed
// little-endian). The header is
// rewritten after every append, so the file on disk is a complete, playable WAV at all times, also
// when the writer is interrupted. A failed append (disk full, file-size limit) cuts the file back
// to the samples the header describes before it throws, so the file stays valid then too. All
// failures throw WavWriteError.
// An output that cannot be written at its start again (a pipe, a terminal, a file opened for
// appending or past its start) gets a stream instead: the header once, with both sizes set to the
// "unknown length" value 0xFFFFFFFF that readers of a pipe expect, then the samples in order.
class WavWriter {
public:
    // Creates or truncates `path` and writes to it.
    WavWriter(const std::string& path, int rate, int bits, int channels = 1);
    // Writes to the open descriptor `fd` from offset 0 and closes it on close(); `path` names the
    // file in messages.
    WavWriter(int fd, const std::string& path, int rate, int bits, int channels = 1);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void append(const std::uint8_t* data, int size);
    // `samples` frames of the zero line in every channel: 0 at 16 bits, 128 at 8 bits.
    void appendSilence(std::int64_t samples);
    void close();

    bool isOpen() const { return m_fd >= 0; }
    // Written as a stream: the sizes in the header stay "unknown".
    bool streamed() const { return m_streamed; }
    std::uint32_t dataBytes() const { return m_dataBytes; }
    const std::string& path() const { return m_path; }

private:
    void checkFormat() const;
    void startFile();
    // Writes all of `data` at `offset`; returns false with errno set when the system refuses.
    bool writeAt(std::int64_t offset, const void* data, std::size_t size);
    void writeHeader();
    bool writeSizes(std::uint32_t dataBytes);
    void cutBackAfterFailure();
    [[noreturn]] void fail(const std::string& what, int error);

    std::string m_path;
    int m_fd = -1;
    int m_rate;
    int m_bits;
    int m_channels;
    std::uint32_t m_dataBytes = 0;
    bool m_streamed = false;
};

} // namespace tovin
