#include "WavWriter.h"

#include "PcmFormat.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace tovin {

namespace {

void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v & 0xFFFFu);
    put16(p + 2, v >> 16);
}

// The sizes of a WAV whose length is not known when its header is written.
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFFu;

// Whether the header can be written again at offset 0 of `fd`: it is there now, and writes do not
// go to the end whatever the offset.
bool rewritable(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return ::lseek(fd, 0, SEEK_CUR) == 0 && flags >= 0 && (flags & O_APPEND) == 0;
}

// The format tags and the sub-format GUID's tail shared by PCM and float (KSDATAFORMAT_SUBTYPE_*).
constexpr std::uint16_t kPcmTag = 1;
constexpr std::uint16_t kFloatTag = 3;
constexpr std::uint16_t kExtensibleTag = 0xFFFE;
constexpr std::uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Speaker positions of the channel mask: front centre for mono, front left and right for two.
std::uint32_t channelMask(int channels) {
    return channels == 1 ? 0x4u : 0x3u;
}
} // namespace

// RIFF chunks are word aligned: an odd data chunk is followed by a pad byte.
std::int64_t WavWriter::fileBytes(std::uint32_t dataBytes) const {
    return m_headerBytes + dataBytes + dataBytes % 2;
}

WavWriter::WavWriter(int fd, const std::string& path, int rate, std::optional<SampleEncoding> encoding,
                     int bits, int channels)
    : m_path(path), m_fd(fd), m_rate(rate), m_encoding(encoding), m_bits(bits), m_channels(channels) {
    checkFormat();
    if (m_fd < 0) {
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (m_fd < 0)
            fail("Cannot create file", errno);
    } else {
        m_streamed = !rewritable(fd);
    }
    startFile();
}

WavWriter::WavWriter(const std::string& path, int rate, SampleEncoding encoding, int channels)
    : WavWriter(-1, path, rate, encoding, encodingInfo(encoding).bits, channels) {}

WavWriter::WavWriter(int fd, const std::string& path, int rate, SampleEncoding encoding, int channels)
    : WavWriter(fd, path, rate, std::optional<SampleEncoding>(encoding), encodingInfo(encoding).bits,
                channels) {}

WavWriter::WavWriter(const std::string& path, int rate, int bits, int channels)
    : WavWriter(-1, path, rate, encodingWithBits(bits), bits, channels) {}

WavWriter::WavWriter(int fd, const std::string& path, int rate, int bits, int channels)
    : WavWriter(fd, path, rate, encodingWithBits(bits), bits, channels) {}

WavWriter::~WavWriter() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// A writer that throws from its constructor is never destroyed: close the file here.
void WavWriter::startFile() {
    try {
        writeHeader();
    } catch (...) {
        ::close(m_fd);
        m_fd = -1;
        throw;
    }
}

void WavWriter::checkFormat() const {
    if (!m_encoding) {
        if (m_fd >= 0)
            ::close(m_fd);
        throw WavWriteError("Unsupported sample width for \"" + m_path + "\": " + std::to_string(m_bits) +
                            " bits");
    }
    if (m_channels != 1 && m_channels != 2) {
        if (m_fd >= 0)
            ::close(m_fd);
        throw WavWriteError("Unsupported channel count for \"" + m_path +
                            "\": " + std::to_string(m_channels));
    }
}

void WavWriter::fail(const std::string& what, int error) {
    throw WavWriteError(what + " \"" + m_path + "\". " + std::strerror(error), error);
}

bool WavWriter::writeAt(std::int64_t offset, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // A stream is only ever written in order.
        const ssize_t n =
            m_streamed ? ::write(m_fd, bytes, size) : ::pwrite(m_fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes += n;
        offset += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The plain PCM header for 8 and 16 bits; the extensible one for wider PCM; the float tag with a
// fact chunk for floats. Each layout's offsets are kept for the sizes written later.
void WavWriter::writeHeader() {
    const PcmFormat pcm(*m_encoding, m_channels);
    const SampleEncodingInfo& e = pcm.info();
    const auto block = static_cast<std::uint32_t>(pcm.frameBytes());
    const bool extensible = !e.floating && e.bits > 16;
    const std::uint32_t fmtBytes = extensible ? 40 : (e.floating ? 18 : 16);
    std::array<std::uint8_t, 80> h{};
    std::memcpy(h.data(), "RIFF", 4);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, fmtBytes);
    put16(h.data() + 20, extensible ? kExtensibleTag : (e.floating ? kFloatTag : kPcmTag));
    put16(h.data() + 22, static_cast<std::uint32_t>(m_channels));
    put32(h.data() + 24, static_cast<std::uint32_t>(m_rate));
    put32(h.data() + 28, static_cast<std::uint32_t>(m_rate) * block);
    put16(h.data() + 32, block);
    put16(h.data() + 34, static_cast<std::uint32_t>(e.bytes * 8));
    std::size_t at = 36;
    if (extensible) {
        put16(h.data() + at, 22); // the extension's size
        put16(h.data() + at + 2, static_cast<std::uint32_t>(e.bits));
        put32(h.data() + at + 4, channelMask(m_channels));
        put16(h.data() + at + 8, kPcmTag);
        std::memcpy(h.data() + at + 10, kSubFormatTail, sizeof kSubFormatTail);
        at += 24;
    } else if (e.floating) {
        put16(h.data() + at, 0); // no extension
        at += 2;
        std::memcpy(h.data() + at, "fact", 4);
        put32(h.data() + at + 4, 4);
        m_factAt = static_cast<std::int64_t>(at) + 8;
        put32(h.data() + at + 8, m_streamed ? kUnknownSize : 0);
        at += 12;
    }
    std::memcpy(h.data() + at, "data", 4);
    m_dataSizeAt = static_cast<std::int64_t>(at) + 4;
    m_headerBytes = static_cast<std::int64_t>(at) + 8;
    put32(h.data() + m_dataSizeAt, m_streamed ? kUnknownSize : 0);
    put32(h.data() + 4, m_streamed ? kUnknownSize : static_cast<std::uint32_t>(m_headerBytes - 8));
    if (!writeAt(0, h.data(), static_cast<std::size_t>(m_headerBytes)))
        fail("Cannot write to file", errno);
}

// The pad byte after an odd data chunk, then both sizes.
bool WavWriter::writeSizes(std::uint32_t dataBytes) {
    if (m_streamed)
        return true; // a reader of a stream reads to its end
    const std::uint8_t pad = 0;
    if (dataBytes % 2 != 0 && !writeAt(m_headerBytes + dataBytes, &pad, 1))
        return false;
    std::array<std::uint8_t, 4> v{};
    put32(v.data(), static_cast<std::uint32_t>(fileBytes(dataBytes) - 8));
    if (!writeAt(4, v.data(), v.size()))
        return false;
    if (m_factAt >= 0) {
        put32(v.data(),
              dataBytes / static_cast<std::uint32_t>(PcmFormat(*m_encoding, m_channels).frameBytes()));
        if (!writeAt(m_factAt, v.data(), v.size()))
            return false;
    }
    put32(v.data(), dataBytes);
    return writeAt(m_dataSizeAt, v.data(), v.size());
}

// After a failed append the file may hold part of the new data behind what the header describes:
// cut it back to the last whole sample the header counts. Best effort, as the disk is in trouble;
// a device that cannot be truncated (such as /dev/null) keeps what it took.
void WavWriter::cutBackAfterFailure() {
    if (m_streamed)
        return;
    if (::ftruncate(m_fd, static_cast<off_t>(m_headerBytes + m_dataBytes)) != 0)
        return;
    writeSizes(m_dataBytes);
}

void WavWriter::append(const std::uint8_t* data, int size) {
    if (m_fd < 0)
        throw WavWriteError("File \"" + m_path + "\" is closed");
    if (size <= 0)
        return;
    // The RIFF sizes are 32-bit: refuse to write a file whose header could not describe it.
    if (static_cast<std::uint64_t>(m_dataBytes) + static_cast<std::uint64_t>(size) + 1 +
            static_cast<std::uint64_t>(m_headerBytes - 8) >
        std::numeric_limits<std::uint32_t>::max())
        throw WavWriteError("File \"" + m_path + "\" would exceed the 4 GB limit of a WAV file");
    const std::uint32_t grown = m_dataBytes + static_cast<std::uint32_t>(size);
    if (!writeAt(m_headerBytes + m_dataBytes, data, static_cast<std::size_t>(size)) || !writeSizes(grown)) {
        const int error = errno;
        cutBackAfterFailure();
        fail("Cannot write to file", error);
    }
    m_dataBytes = grown;
    startWriteBack();
}

// A file that is replaced only once it is on the disk waits at its end for what the page cache still
// holds. Handing each few megabytes to the disk as the render goes on lets the disk write while the
// engine computes, so that wait is short. Nothing changes in the file; a file that cannot do this
// (a device, a pipe) is simply written.
void WavWriter::startWriteBack() {
    constexpr std::int64_t kStep = 4 * 1024 * 1024;
    const std::int64_t written = m_headerBytes + m_dataBytes;
    if (m_streamed || written - m_writtenBack < kStep)
        return;
    ::sync_file_range(m_fd, static_cast<off_t>(m_writtenBack), static_cast<off_t>(written - m_writtenBack),
                      SYNC_FILE_RANGE_WRITE);
    m_writtenBack = written;
}

void WavWriter::appendSilence(std::int64_t samples) {
    const PcmFormat pcm(*m_encoding, m_channels);
    std::array<std::uint8_t, 8192> chunk{};
    pcm.fillSilence(chunk.data(), chunk.size());
    std::int64_t bytes = samples * pcm.frameBytes();
    while (bytes > 0) {
        const int n =
            static_cast<int>(std::min<std::int64_t>(bytes, static_cast<std::int64_t>(chunk.size())));
        append(chunk.data(), n);
        bytes -= n;
    }
}

void WavWriter::close() {
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail("Cannot close file", errno);
}

} // namespace tovin
