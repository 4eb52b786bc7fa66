#pragma once

#include "PcmFormat.h"

#include <cstdint>
#include <optional>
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

// Writes a RIFF/WAVE file, mono or with interleaved channels, in any of the sample encodings: 8-bit
// unsigned and 16-bit signed PCM with the plain 44-byte header; 24-bit and 32-bit signed PCM as
// WAVE_FORMAT_EXTENSIBLE (the form readers expect above 16 bits); 32-bit float with the IEEE float
// tag and the fact chunk that non-PCM data carries. The header is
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
    WavWriter(const std::string& path, int rate, SampleEncoding encoding, int channels = 1);
    // Writes to the open descriptor `fd` from offset 0 and closes it on close(); `path` names the
    // file in messages.
    WavWriter(int fd, const std::string& path, int rate, SampleEncoding encoding, int channels = 1);
    // The same with integer PCM of `bits` bits per sample (8, 16, 24 or 32).
    WavWriter(const std::string& path, int rate, int bits, int channels = 1);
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
    WavWriter(int fd, const std::string& path, int rate, std::optional<SampleEncoding> encoding, int bits,
              int channels);
    void checkFormat() const;
    void startFile();
    std::int64_t fileBytes(std::uint32_t dataBytes) const;
    // Writes all of `data` at `offset`; returns false with errno set when the system refuses.
    bool writeAt(std::int64_t offset, const void* data, std::size_t size);
    void writeHeader();
    bool writeSizes(std::uint32_t dataBytes);
    void cutBackAfterFailure();
    void startWriteBack();
    [[noreturn]] void fail(const std::string& what, int error);

    std::string m_path;
    int m_fd = -1;
    int m_rate;
    std::optional<SampleEncoding> m_encoding;
    int m_bits; // as asked, for the message when there is no such encoding
    int m_channels;
    std::uint32_t m_dataBytes = 0;
    bool m_streamed = false;
    // The header's layout for the format.
    std::int64_t m_headerBytes = 44;
    std::int64_t m_dataSizeAt = 40;
    std::int64_t m_factAt = -1;     // the fact chunk's frame count, where there is one
    std::int64_t m_writtenBack = 0; // the bytes handed to the disk so far (startWriteBack)
};

} // namespace tovin
