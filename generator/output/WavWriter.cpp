#include "WavWriter.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

namespace tovin {

namespace {
constexpr long kHeaderBytes = 44;

void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v & 0xFFFFu);
    put16(p + 2, v >> 16);
}
} // namespace

WavWriter::WavWriter(const std::string& path, int rate, int bits) : m_path(path), m_rate(rate), m_bits(bits) {
    if (bits != 8 && bits != 16)
        throw WavWriteError("Unsupported sample width for \"" + path + "\": " + std::to_string(bits) +
                            " bits");
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file)
        throw WavWriteError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    writeHeader();
}

WavWriter::~WavWriter() {
    if (m_file)
        std::fclose(m_file);
}

void WavWriter::fail(const std::string& what) {
    const std::string reason = std::strerror(errno);
    throw WavWriteError(what + " \"" + m_path + "\". " + reason);
}

void WavWriter::writeAt(long offset, const void* data, std::size_t size) {
    if (std::fseek(m_file, offset, SEEK_SET) != 0 || std::fwrite(data, 1, size, m_file) != size)
        fail("Cannot write to file");
}

void WavWriter::writeHeader() {
    std::array<std::uint8_t, kHeaderBytes> h{};
    const std::uint32_t block = static_cast<std::uint32_t>(m_bits / 8);
    std::memcpy(h.data(), "RIFF", 4);
    put32(h.data() + 4, 36);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);
    put16(h.data() + 20, 1); // PCM
    put16(h.data() + 22, 1); // mono
    put32(h.data() + 24, static_cast<std::uint32_t>(m_rate));
    put32(h.data() + 28, static_cast<std::uint32_t>(m_rate) * block);
    put16(h.data() + 32, block);
    put16(h.data() + 34, static_cast<std::uint32_t>(m_bits));
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, 0);
    writeAt(0, h.data(), h.size());
    if (std::fflush(m_file) != 0)
        fail("Cannot write to file");
}

// RIFF chunks are word aligned: an odd data chunk is followed by a pad byte, which the next append
// overwrites.
void WavWriter::updateSizes() {
    const std::uint8_t pad = 0;
    if (m_dataBytes % 2 != 0)
        writeAt(kHeaderBytes + static_cast<long>(m_dataBytes), &pad, 1);
    std::array<std::uint8_t, 4> v{};
    put32(v.data(), 36 + m_dataBytes + m_dataBytes % 2);
    writeAt(4, v.data(), v.size());
    put32(v.data(), m_dataBytes);
    writeAt(40, v.data(), v.size());
    if (std::fflush(m_file) != 0)
        fail("Cannot write to file");
}

void WavWriter::append(const std::uint8_t* data, int size) {
    if (!m_file)
        throw WavWriteError("File \"" + m_path + "\" is closed");
    if (size <= 0)
        return;
    // The RIFF sizes are 32-bit: refuse to write a file whose header could not describe it.
    if (static_cast<std::uint64_t>(m_dataBytes) + static_cast<std::uint64_t>(size) + 1 + 36 >
        std::numeric_limits<std::uint32_t>::max())
        throw WavWriteError("File \"" + m_path + "\" would exceed the 4 GB limit of a WAV file");
    writeAt(kHeaderBytes + static_cast<long>(m_dataBytes), data, static_cast<std::size_t>(size));
    m_dataBytes += static_cast<std::uint32_t>(size);
    updateSizes();
}

void WavWriter::appendSilence(std::int64_t samples) {
    std::array<std::uint8_t, 8192> chunk{};
    chunk.fill(m_bits == 8 ? 128 : 0);
    std::int64_t bytes = samples * (m_bits / 8);
    while (bytes > 0) {
        const int n =
            static_cast<int>(std::min<std::int64_t>(bytes, static_cast<std::int64_t>(chunk.size())));
        append(chunk.data(), n);
        bytes -= n;
    }
}

void WavWriter::close() {
    if (!m_file)
        return;
    std::FILE* f = m_file;
    m_file = nullptr;
    if (std::fclose(f) != 0)
        throw WavWriteError("Cannot close file \"" + m_path + "\". " + std::strerror(errno));
}

} // namespace tovin
