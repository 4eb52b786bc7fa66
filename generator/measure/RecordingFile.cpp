/*
 * Reads a WAV file in two steps. The constructor walks the chunks up to the data, checks the
 * format and notes where the samples lie and how many whole frames there are. firstChannel() then
 * opens the file again and decodes block by block from that offset. Every refusal goes through
 * fail(), which throws, so an object that exists has a checked format.
 */
#include "RecordingFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tovin {

namespace {

constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF; // a WAV written to a pipe

std::uint32_t u32(const unsigned char* b) {
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}
std::uint16_t u16(const unsigned char* b) {
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

} // namespace

void RecordingFile::fail(const std::string& why) const {
    throw std::runtime_error("Die Aufnahme \"" + m_path + "\" kann nicht gelesen werden: " + why);
}

RecordingFile::RecordingFile(const std::string& path) : m_path(path) {
    // With an error code the filesystem calls do not throw exceptions of their own, and a failure
    // ends in fail() with its German text.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        fail(std::filesystem::exists(path, ec) ? "keine gewöhnliche Datei" : std::strerror(ENOENT));
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(std::strerror(errno));
    const auto fileSize = static_cast<std::int64_t>(std::filesystem::file_size(path, ec));
    unsigned char head[12];
    // The RIFF size in bytes 4 to 7 is not looked at; the chunks are bounded by the file's real
    // size instead.
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        fail("keine WAV-Datei");
    bool haveFormat = false;
    // Each chunk is a four-byte name, a size and its contents. The loop ends at the data chunk or
    // by throwing.
    for (;;) {
        unsigned char chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), 8))
            fail(haveFormat ? "kein Datenblock" : "kein Formatblock");
        const std::uint32_t size = u32(chunk + 4);
        const std::int64_t start = in.tellg();
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below reach up to byte 15, so 16 bytes are the least. The upper
            // bound keeps a damaged size from asking for a huge buffer.
            if (size < 16 || size > 4096)
                fail("Formatblock unlesbar");
            std::vector<unsigned char> fmt(size);
            if (!in.read(reinterpret_cast<char*>(fmt.data()), size))
                fail("Formatblock unvollständig");
            std::uint16_t tag = u16(&fmt[0]);
            if (tag == kExtensible && size >= 40)
                tag = u16(&fmt[24]); // the sub-format's first two bytes name it
            m_layout.channels = u16(&fmt[2]);
            m_rate = static_cast<int>(u32(&fmt[4]));
            m_layout.bits = u16(&fmt[14]);
            m_layout.floating = tag == kFloat;
            // The file's own frame size must match the one worked out from bits and channels,
            // since all later offsets and the frame count rest on it.
            if ((tag != kPcm && tag != kFloat) || !m_layout.supported() ||
                u16(&fmt[12]) != m_layout.frameBytes())
                fail("nur PCM mit 8, 16, 24 oder 32 bit oder Gleitkomma mit 32 oder 64 bit wird gelesen");
            // The rate is unsigned in the file; one too large for an int turns negative in the
            // cast and is caught here as well.
            if (m_rate <= 0 || m_rate > 1'000'000)
                fail("unmögliche Abtastrate " + std::to_string(m_rate));
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                fail("der Datenblock steht vor dem Formatblock");
            m_dataOffset = start;
            const std::int64_t available = fileSize - start;
            // A size that reaches past the end of the file is cut to what is there, so a recording
            // that was broken off is read as far as it goes.
            const std::int64_t bytes =
                size == kUnknownSize ? available : std::min<std::int64_t>(size, available);
            // Rounded down, which drops a partial last frame: 10 bytes of 4-byte frames are 2
            // frames.
            m_frames = bytes / m_layout.frameBytes();
            return;
        }
        // Chunks start at even offsets, so an odd size is followed by a padding byte: 5 bytes are
        // skipped as 6.
        in.seekg(start + size + (size & 1));
        // Seeking beyond the end of a file can succeed, so the end is compared with the file's
        // size too.
        if (!in || start + size > fileSize)
            fail(haveFormat ? "kein Datenblock" : "kein Formatblock");
    }
}

std::vector<double> RecordingFile::firstChannel() const {
    std::ifstream in(m_path, std::ios::binary);
    in.seekg(m_dataOffset);
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(m_frames));
    const auto frameBytes = static_cast<std::size_t>(m_layout.frameBytes());
    // Only 65536 frames are held as bytes at a time, so the other channels of a long recording
    // never fill the memory.
    std::vector<std::uint8_t> block(frameBytes * 65536);
    std::int64_t left = m_frames;
    while (left > 0) {
        const auto frames = static_cast<std::size_t>(std::min<std::int64_t>(left, 65536));
        // The frame count comes from the constructor; a file that has become shorter since then
        // ends here.
        if (!in.read(reinterpret_cast<char*>(block.data()),
                     static_cast<std::streamsize>(frames * frameBytes)))
            fail("die Datei endet vor ihren Daten");
        appendRecordedChannel(block.data(), frames, m_layout, 0, samples);
        left -= static_cast<std::int64_t>(frames);
    }
    return samples;
}

} // namespace tovin
