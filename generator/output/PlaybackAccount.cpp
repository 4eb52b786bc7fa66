/*
 * Tracks playback as positions on one running frame count. Sound and silence both advance the
 * queued total, but only sound records a buffer end; a buffer has played once the frames taken by
 * the device reach that end. The caller derives that figure with taken() and passes it to the
 * methods that ask about progress.
 */
#include "PlaybackAccount.h"

#include <algorithm>

namespace tovin {

void PlaybackAccount::open(std::uint64_t ringFrames, std::int64_t stallMs) {
    *this = PlaybackAccount();
    m_ringFrames = ringFrames;
    m_stallMs = stallMs;
}

void PlaybackAccount::close() {
    m_bufferEnds.clear();
}

void PlaybackAccount::queueBuffer(std::uint64_t frames) {
    m_queued += frames;
    if (m_dry) {
        m_dry = false;
        ++m_underruns;
    }
    m_bufferEnds.push_back(m_queued);
    m_leadOut = 0; // more sound after a lead-out: the next end needs one of its own
}

void PlaybackAccount::queueSilence(std::uint64_t frames) {
    m_queued += frames;
}

std::uint64_t PlaybackAccount::leadOut(std::uint64_t frames) {
    if (m_leadOut > 0)
        return 0;
    m_leadOut = frames;
    m_queued += frames;
    return frames;
}

std::uint64_t PlaybackAccount::taken(std::int64_t avail) const {
    const auto room = static_cast<std::uint64_t>(std::max<std::int64_t>(avail, 0));
    // With a ring of 1000 frames, 300 free and 5000 written, 700 are still in the ring and 4300
    // taken. Room beyond the ring size counts as an empty ring, so the subtraction cannot wrap.
    const std::uint64_t inRing = m_ringFrames > room ? m_ringFrames - room : 0;
    return m_written > inRing ? m_written - inRing : 0;
}

bool PlaybackAccount::takePlayedBuffer(std::uint64_t taken) {
    if (m_bufferEnds.empty() || m_bufferEnds.front() > taken)
        return false;
    m_bufferEnds.pop_front();
    return true;
}

std::uint64_t PlaybackAccount::framesToOldestEnd(std::uint64_t taken) const {
    return m_bufferEnds.empty() || m_bufferEnds.front() <= taken ? 0 : m_bufferEnds.front() - taken;
}

bool PlaybackAccount::stalled(std::uint64_t taken, std::int64_t avail, bool nothingPending,
                              std::int64_t nowMs) {
    // Time without a waiting buffer restarts the clock too, so an idle spell is not mistaken for a
    // stall when the next buffer comes.
    if (taken != m_lastTaken || m_bufferEnds.empty()) {
        m_lastTaken = taken;
        m_progressMs = nowMs;
        return false;
    }
    if (nothingPending && avail > 0 && nowMs - m_progressMs > m_stallMs) {
        m_progressMs = nowMs;
        return true;
    }
    return false;
}

} // namespace tovin
