/*
 * Simulates playback with posted Qt events: queue() stores a copy of the buffer and posts one
 * playOne(), so sound advances only while the event loop runs. The events carry the generation
 * that was current when they were posted; open() and close() both raise it, so events left over
 * from an earlier opening do nothing. The listener is told of played buffers, the end of a drain
 * and device failures from those events, not from inside queue(), drain() or failDevice().
 */
#include "OfflineSink.h"

#include <QMetaObject>

namespace tovin {

OfflineSink::OfflineSink(std::function<void(const std::uint8_t* data, int size)> played)
    : m_played(std::move(played)) {}

bool OfflineSink::open(const std::string& device, const AudioFormat& format, int bufferBytes, int numBuffers,
                       std::string& error) {
    // The text serves one failure and is then cleared, so the following open succeeds. An empty
    // text arms nothing.
    if (!m_failText.empty()) {
        error = m_failText;
        m_failText.clear();
        return false;
    }
    m_device = device;
    m_format = format;
    m_bufferBytes = bufferBytes;
    m_numBuffers = numBuffers;
    ++m_openCount;
    ++m_generation;
    m_queued.clear();
    m_queueCalls = 0;
    m_open = true;
    return true;
}

void OfflineSink::failDevice(std::string text) {
    QMetaObject::invokeMethod(
        this,
        [this, g = m_generation, text = std::move(text)] {
            if (!m_open || g != m_generation)
                return;
            // Closing comes first, so the listener already finds the sink closed when it hears of
            // the failure.
            close();
            if (listener())
                listener()->deviceFailed(text);
        },
        Qt::QueuedConnection);
}

void OfflineSink::failQueueFrom(int call, std::string text) {
    m_failQueueFrom = call;
    m_failQueueText = std::move(text);
}

bool OfflineSink::queue(const std::uint8_t* data, int size, std::string& error) {
    if (!m_open) {
        error = "File descriptor in bad state";
        return false;
    }
    const int call = m_queueCalls++;
    // Calls count from 0 at each open: with a start of 1, call 0 is queued and calls 1, 2 and so
    // on are refused. The setting itself survives a reopening.
    if (m_failQueueFrom >= 0 && call >= m_failQueueFrom) {
        error = m_failQueueText;
        return false;
    }
    m_queued.emplace_back(data, data + size);
    QMetaObject::invokeMethod(
        this, [this, g = m_generation] { playOne(g); }, Qt::QueuedConnection);
    return true;
}

void OfflineSink::playOne(unsigned generation) {
    if (!m_open || generation != m_generation || m_queued.empty())
        return;
    // Taken off the queue before the callbacks run, as either may call close(), which empties
    // m_queued.
    const std::vector<std::uint8_t> buffer = std::move(m_queued.front());
    m_queued.pop_front();
    if (m_played)
        m_played(buffer.data(), static_cast<int>(buffer.size()));
    else
        m_playedBytes.insert(m_playedBytes.end(), buffer.begin(), buffer.end());
    if (listener())
        listener()->bufferPlayed();
}

void OfflineSink::drain() {
    QMetaObject::invokeMethod(
        this, [this, g = m_generation] { finishDrain(g); }, Qt::QueuedConnection);
}

void OfflineSink::finishDrain(unsigned generation) {
    if (!m_open || generation != m_generation)
        return;
    // Anything still queued plays first, in order, each on its own turn of the loop.
    if (!m_queued.empty()) {
        // Posting again puts the check behind the playOne() events already waiting.
        drain();
        return;
    }
    if (listener())
        listener()->drained();
}

void OfflineSink::close() {
    m_open = false;
    m_queued.clear();
    ++m_generation;
}

} // namespace tovin
