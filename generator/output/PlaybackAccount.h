#pragma once

#include <cstdint>
#include <deque>

namespace tovin {

// What the ALSA backend has handed to the device, counted in frames since the device was opened:
// where each of the output's buffers ends, the silence queued behind the sound (a lead-out, or
// padding that gets a sound server going), underruns, and whether the device has stopped taking
// sound. It knows nothing of ALSA: the backend tells it what it wrote and how much room the
// device's ring has, and asks which buffers have played.
class PlaybackAccount {
public:
    // A fresh count: the device's ring holds `ringFrames`; with a buffer waiting, the device taking
    // nothing for longer than `stallMs` is a stall.
    void open(std::uint64_t ringFrames, std::int64_t stallMs);
    // The device is closed: no buffer is waiting any more.
    void close();

    // One of the output's buffers, `frames` long, queued behind everything queued so far. If the
    // ring ran dry before it came, that was an underrun: sound went on after the gap.
    void queueBuffer(std::uint64_t frames);
    // Silence queued behind the sound: it ends no buffer of the output's.
    void queueSilence(std::uint64_t frames);
    // The lead-out behind the last sound: `frames` of silence, once until more sound follows.
    // Returns how much silence to queue now (0 when the lead-out is there already).
    std::uint64_t leadOut(std::uint64_t frames);
    std::uint64_t leadOutFrames() const { return m_leadOut; }

    void written(std::uint64_t frames) { m_written += frames; } // handed to the device
    std::uint64_t writtenFrames() const { return m_written; }
    // The ring ran dry and was recovered; at the natural end of a tone that is no underrun.
    void ranDry() { m_dry = true; }
    int underruns() const { return m_underruns; }

    // Frames the device has taken of those written, when its ring has `avail` frames free.
    std::uint64_t taken(std::int64_t avail) const;
    // Takes the oldest buffer off the count once the device has taken all of it.
    bool takePlayedBuffer(std::uint64_t taken);
    bool hasBuffers() const { return !m_bufferEnds.empty(); }
    // Frames the device must still take before the oldest buffer has played (0: none waiting).
    std::uint64_t framesToOldestEnd(std::uint64_t taken) const;

    // One look at the device at `nowMs` (any clock that started at open). True when a buffer is
    // waiting, nothing is left to write, the ring has room and the device has taken nothing for
    // longer than the stall limit: silence then gets it going (the clock starts again).
    bool stalled(std::uint64_t taken, std::int64_t avail, bool nothingPending, std::int64_t nowMs);

private:
    std::uint64_t m_ringFrames = 0;
    std::int64_t m_stallMs = 0;
    std::uint64_t m_written = 0; // frames handed to the device
    std::uint64_t m_queued = 0;  // frames queued: sound and silence
    std::deque<std::uint64_t> m_bufferEnds;
    std::uint64_t m_leadOut = 0; // silence behind the last sound
    bool m_dry = false;
    int m_underruns = 0;
    std::uint64_t m_lastTaken = 0;
    std::int64_t m_progressMs = 0;
};

} // namespace tovin
