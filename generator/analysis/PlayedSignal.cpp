/*
 * Keeps the recent past of the sound being played, so that the samples just heard can be fetched
 * at any moment. Each buffer handed to the output is decoded into one ring per channel and stamped
 * with the clock. The play position is estimated from the time since that stamp, and reads end
 * there, not at the newest decoded sample. Positions are frame counts since the last start; modulo
 * the ring size they give the place in the ring.
 */
#include "PlayedSignal.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tovin {

namespace {
double steadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

PlayedSignal::PlayedSignal(double seconds, Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(steadyMs)), m_seconds(seconds) {}

void PlayedSignal::playing(const std::uint8_t* data, int size, const AudioFormat& format) {
    const int channels = std::max(1, format.channels);
    const int frameBytes = std::max(1, format.frameBytes());
    // The ring holds the sounding buffer whole and the time asked for before it.
    const auto capacity = static_cast<std::size_t>(std::ceil(m_seconds * std::max(1, format.rate))) +
                          static_cast<std::size_t>(size / frameBytes);
    // The test for sounding comes first because no ring exists before the first buffer. A smaller
    // buffer keeps the larger ring and its history.
    if (!m_sounding || format.rate != m_rate || channels != this->channels() ||
        capacity > m_rings[0].size()) {
        // A new start (or a new format): the rings begin again.
        m_rate = std::max(1, format.rate);
        m_rings.assign(static_cast<std::size_t>(channels), std::vector<float>(capacity, 0.0f));
        m_written = 0;
    }
    std::int64_t frames = 0;
    for (int c = 0; c < channels; ++c) {
        m_decoded.clear();
        format.pcm().appendChannel(data, static_cast<std::size_t>(std::max(size, 0)), c, m_decoded);
        std::vector<float>& ring = m_rings[static_cast<std::size_t>(c)];
        const auto capacity = static_cast<std::int64_t>(ring.size());
        for (std::size_t i = 0; i < m_decoded.size(); ++i)
            ring[static_cast<std::size_t>((m_written + static_cast<std::int64_t>(i)) % capacity)] =
                m_decoded[i];
        frames = static_cast<std::int64_t>(m_decoded.size());
    }
    m_bufferStart = m_written;
    m_bufferFrames = frames;
    m_written += frames;
    // Elapsed time counts from here, in milliseconds, so a clock passed in must use that unit too.
    m_bufferTime = m_clock();
    m_sounding = true;
}

void PlayedSignal::stopped() {
    m_sounding = false;
}

std::int64_t PlayedSignal::playPosition() const {
    if (!m_sounding)
        return m_written;
    const double elapsed = std::max(0.0, m_clock() - m_bufferTime);
    const auto into = static_cast<std::int64_t>(elapsed * m_rate / 1000.0);
    // Capped at the buffer's end, so a late next buffer holds the position there. At 22050 Hz, 100
    // ms is 2205 frames in.
    return m_bufferStart + std::min(into, m_bufferFrames);
}

void PlayedSignal::latest(int channel, int count, std::vector<float>& out) const {
    out.assign(static_cast<std::size_t>(std::max(0, count)), 0.0f);
    if (!m_sounding || channel < 0 || channel >= channels())
        return;
    const std::vector<float>& ring = m_rings[static_cast<std::size_t>(channel)];
    const auto capacity = static_cast<std::int64_t>(ring.size());
    const std::int64_t end = playPosition();
    // Frames from `first` on are still in the ring; they are copied in at most two runs.
    const std::int64_t first = std::max({end - count, std::int64_t{0}, m_written - capacity});
    std::int64_t frame = first;
    while (frame < end) {
        const std::int64_t at = frame % capacity;
        const std::int64_t run = std::min(end - frame, capacity - at);
        std::copy_n(ring.begin() + at, run, out.begin() + (frame - (end - count)));
        frame += run;
    }
}

} // namespace tovin
