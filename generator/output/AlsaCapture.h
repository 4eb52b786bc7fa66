#pragma once

#include "AudioBackend.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;

namespace tovin {

// Recording from an ALSA capture device, for measuring what the output plays. A worker thread
// reads the device (non-blocking, waking on its descriptors) into memory reserved before the
// recording starts, so that a busy GUI thread loses nothing and the recording can never outgrow
// what was granted. An overrun (the device had to drop samples) is counted, never hidden; the
// recording is then not whole.
class AlsaCapture {
public:
    AlsaCapture() = default;
    ~AlsaCapture();
    AlsaCapture(const AlsaCapture&) = delete;
    AlsaCapture& operator=(const AlsaCapture&) = delete;

    // Opens the ALSA device `device` ("default": the system's default) for exactly the rate and
    // sample format of `format` (channels: as few as the device gives, at least `format.channels`
    // where it can), with room for `maxFrames`. A device that records at another rate or in
    // another format is refused, with a German message naming what it offers; a device that does
    // not open gives the sound system's text. The memory is reserved here.
    bool open(const std::string& device, const AudioFormat& format, std::int64_t maxFrames,
              std::string& error);
    bool isOpen() const { return m_pcm != nullptr; }
    // What the device records: the rate and bits asked for, its own number of channels.
    const AudioFormat& format() const { return m_format; }

    // Starts recording on the worker thread.
    bool start(std::string& error);
    // Ends the recording and closes the device; what was recorded stays.
    void stop();

    // Frames recorded so far (any thread).
    std::int64_t framesRecorded() const { return m_frames.load(std::memory_order_acquire); }
    int overruns() const { return m_overruns.load(); }
    // The reserved memory is full: the recording has stopped by itself.
    bool full() const { return m_full.load(); }
    // The device failed while recording (unplugged, sound server gone); its text after stop().
    bool failed() const { return m_failed.load(); }
    const std::string& failure() const { return m_failure; }
    // The interleaved frames recorded, after stop().
    const std::uint8_t* data() const { return m_data.data(); }

private:
    void record();

    snd_pcm_t* m_pcm = nullptr;
    AudioFormat m_format;
    std::vector<std::uint8_t> m_data;
    std::int64_t m_maxFrames = 0;
    std::atomic<std::int64_t> m_frames{0};
    std::atomic<int> m_overruns{0};
    std::atomic<bool> m_full{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    std::string m_failure;
    std::thread m_thread;
};

} // namespace tovin
