#pragma once

#include "AudioBackend.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace tovin {

// A backend without a sound card: each queued buffer counts as played as soon as the event loop next
// runs, in queue order. Used by the offline renderer and by tests; it never sleeps.
// With a `played` callback each buffer is handed over and nothing is kept, so a render of any
// length runs in the same memory; without one, everything played is kept for playedBytes().
class OfflineSink : public QObject, public AudioBackend {
    Q_OBJECT
public:
    explicit OfflineSink(std::function<void(const std::uint8_t* data, int size)> played = {});

    bool open(const std::string& device, const AudioFormat& format, int bufferBytes, int numBuffers,
              std::string& error) override;
    bool isOpen() const override { return m_open; }
    bool queue(const std::uint8_t* data, int size, std::string& error) override;
    void drain() override;
    void close() override;

    // Everything played since construction or the last clear(), in play order (kept only without a
    // callback).
    const std::vector<std::uint8_t>& playedBytes() const { return m_playedBytes; }
    void clear() { m_playedBytes.clear(); }

    // The next open fails with this text (as a sound system would describe its error).
    void failNextOpen(std::string text) { m_failText = std::move(text); }
    // The device fails while open, as an unplugged card or a sound server that went away would:
    // the listener hears of it from the event loop, with this text.
    void failDevice(std::string text);
    // Queuing fails with this text from the given queue call of the next playback on (0 = first).
    void failQueueFrom(int call, std::string text);

    // What the last open asked for.
    const std::string& openedDevice() const { return m_device; }
    const AudioFormat& openedFormat() const { return m_format; }
    int openedBufferBytes() const { return m_bufferBytes; }
    int openedNumBuffers() const { return m_numBuffers; }
    int openCount() const { return m_openCount; }

private:
    void playOne(unsigned generation);
    void finishDrain(unsigned generation);

    std::function<void(const std::uint8_t*, int)> m_played;
    std::vector<std::uint8_t> m_playedBytes;
    std::deque<std::vector<std::uint8_t>> m_queued;
    bool m_open = false;
    unsigned m_generation = 0; // events posted for an earlier opening are ignored
    std::string m_failText;
    int m_failQueueFrom = -1;
    std::string m_failQueueText;
    int m_queueCalls = 0;

    std::string m_device;
    AudioFormat m_format;
    int m_bufferBytes = 0;
    int m_numBuffers = 0;
    int m_openCount = 0;
};

} // namespace tovin
