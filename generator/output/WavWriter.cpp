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
constexpr std::int64_t kHeaderBytes = 44;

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

// RIFF chunks are word aligned: an odd data chunk is followed by a pad byte.
std::int64_t fileBytes(std::uint32_t dataBytes) {
    return kHeaderBytes + dataBytes + dataBytes % 2;
}
} // namespace

WavWriter::WavWriter(const std::string& path, int rate, int bits, int channels)
    : m_path(path), m_rate(rate), m_bits(bits), m_channels(channels) {
    checkFormat();
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        fail("Cannot create file", errno);
    startFile();
}

WavWriter::WavWriter(int fd, const std::string& path, int rate, int bits, int channels)
    : m_path(path), m_fd(fd), m_rate(rate), m_bits(bits), m_channels(channels) {
    checkFormat();
    m_streamed = !rewritable(fd);
    startFile();
}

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
    if (m_bits != 8 && m_bits != 16) {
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

void WavWriter::writeHeader() {
    std::array<std::uint8_t, kHeaderBytes> h{};
    const std::uint32_t block =
        static_cast<std::uint32_t>(PcmFormat(*encodingWithBits(m_bits), m_channels).frameBytes());
    std::memcpy(h.data(), "RIFF", 4);
    put32(h.data() + 4, m_streamed ? kUnknownSize : 36);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);
    put16(h.data() + 20, 1); // PCM
    put16(h.data() + 22, static_cast<std::uint32_t>(m_channels));
    put32(h.data() + 24, static_cast<std::uint32_t>(m_rate));
    put32(h.data() + 28, static_cast<std::uint32_t>(m_rate) * block);
    put16(h.data() + 32, block);
    put16(h.data() + 34, static_cast<std::uint32_t>(m_bits));
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, m_streamed ? kUnknownSize : 0);
    if (!writeAt(0, h.data(), h.size()))
        fail("Cannot write to file", errno);
}

// The pad byte after an odd data chunk, then both sizes.
bool WavWriter::writeSizes(std::uint32_t dataBytes) {
    if (m_streamed)
        return true; // a reader of a stream reads to its end
    const std::uint8_t pad = 0;
    if (dataBytes % 2 != 0 && !writeAt(kHeaderBytes + dataBytes, &pad, 1))
        return false;
    std::array<std::uint8_t, 4> v{};
    put32(v.data(), static_cast<std::uint32_t>(fileBytes(dataBytes) - 8));
    if (!writeAt(4, v.data(), v.size()))
        return false;
    put32(v.data(), dataBytes);
    return writeAt(40, v.data(), v.size());
}

// After a failed append the file may hold part of the new data behind what the header describes:
// cut it back to the last whole sample the header counts. Best effort, as the disk is in trouble;
// a device that cannot be truncated (such as /dev/null) keeps what it took.
void WavWriter::cutBackAfterFailure() {
    if (m_streamed)
        return;
    if (::ftruncate(m_fd, static_cast<off_t>(kHeaderBytes + m_dataBytes)) != 0)
        return;
    writeSizes(m_dataBytes);
}

void WavWriter::append(const std::uint8_t* data, int size) {
    if (m_fd < 0)
        throw WavWriteError("File \"" + m_path + "\" is closed");
    if (size <= 0)
        return;
    // The RIFF sizes are 32-bit: refuse to write a file whose header could not describe it.
    if (static_cast<std::uint64_t>(m_dataBytes) + static_cast<std::uint64_t>(size) + 1 + 36 >
        std::numeric_limits<std::uint32_t>::max())
        throw WavWriteError("File \"" + m_path + "\" would exceed the 4 GB limit of a WAV file");
    const std::uint32_t grown = m_dataBytes + static_cast<std::uint32_t>(size);
    if (!writeAt(kHeaderBytes + m_dataBytes, data, static_cast<std::size_t>(size)) || !writeSizes(grown)) {
        const int error = errno;
        cutBackAfterFailure();
        fail("Cannot write to file", error);
    }
    m_dataBytes = grown;
}

void WavWriter::appendSilence(std::int64_t samples) {
    const PcmFormat pcm(*encodingWithBits(m_bits), m_channels);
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
