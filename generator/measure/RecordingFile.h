#pragma once

#include "RecordedSamples.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tovin {

// A recording in a WAV file, as --analyze reads it: PCM of 8, 16, 24 or 32 bit or floats of 32 or
// 64 bit (also in the extensible header), any number of channels, of which the first is analysed.
// The header is read first, so that a recording too long for the memory is refused before its
// samples are read. Every failure throws std::runtime_error with a German text naming the file.
class RecordingFile {
public:
    explicit RecordingFile(const std::string& path);

    int sampleRate() const { return m_rate; }
    const RecordingLayout& layout() const { return m_layout; }
    std::int64_t frames() const { return m_frames; }

    // The first channel, full scale 1.0.
    std::vector<double> firstChannel() const;

private:
    [[noreturn]] void fail(const std::string& why) const;

    std::string m_path;
    int m_rate = 0;
    RecordingLayout m_layout;
    std::int64_t m_dataOffset = 0;
    std::int64_t m_frames = 0;
};

} // namespace tovin
