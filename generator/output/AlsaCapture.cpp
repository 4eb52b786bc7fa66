/*
 * Records from an ALSA capture device into one block of memory, while other threads may watch how
 * far it has got. Opening negotiates the format on the device worker, and the block is sized from
 * the channel count the device settles on. A thread of its own then appends whole frames until it
 * is told to stop, the block is full or the device fails. Progress, overruns and the end
 * conditions reach other threads through atomics. The order is open, start, stop; stopping gives
 * up the device, so another recording needs another open.
 */
#include "AlsaCapture.h"

#include "AlsaDevice.h"
#include "DeviceWorker.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <chrono>
#include <new>

namespace tovin {

namespace {

constexpr std::chrono::milliseconds kOpenWait{4000}; // as for playback: a hung server costs this
constexpr int kWaitMs = 100;                         // the worker looks at its stop flag this often
constexpr unsigned kRingMs = 500;                    // what the device may hold before it overruns

// Shared by the caller and the device worker; a null pcm after a timely open means that error
// holds the reason.
struct OpenedCapture {
    snd_pcm_t* pcm = nullptr;
    std::string error;
    AudioFormat format;
};

std::string rateText(unsigned rate) {
    return std::to_string(rate) + " Abtastwerten/s";
}

void openCapture(const std::string& device, const AudioFormat& wanted, OpenedCapture& opened) {
    snd_pcm_t* pcm = nullptr;
    int err = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (err < 0) {
        opened.error = snd_strerror(err);
        return;
    }
    // Once the PCM is open, every refusal must go through here, or the handle would leak.
    const auto fail = [&](std::string text) {
        snd_pcm_close(pcm);
        opened.error = std::move(text);
    };
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    err = snd_pcm_hw_params_any(pcm, hw);
    if (err >= 0)
        err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (err < 0)
        return fail(snd_strerror(err));
    // The format and rate of the output, as the output opens them (with ALSA's rate conversion
    // allowed where the device offers it); anything else would measure a conversion of our making.
    if (snd_pcm_hw_params_set_format(pcm, hw, alsaSampleFormat(wanted.encoding)) < 0)
        return fail("Das Aufnahmegerät \"" + device + "\" nimmt nicht mit " + std::to_string(wanted.bits()) +
                    " bit auf wie die Wiedergabe");
    unsigned channels = static_cast<unsigned>(wanted.channels);
    snd_pcm_hw_params_set_rate_resample(pcm, hw, 1);
    unsigned rate = static_cast<unsigned>(wanted.rate);
    err = snd_pcm_hw_params_set_channels_near(pcm, hw, &channels);
    if (err >= 0)
        err = snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr);
    if (err < 0)
        return fail(snd_strerror(err));
    // The "near" call may settle on a neighbouring rate without an error, so the result is
    // compared with the request.
    if (rate != static_cast<unsigned>(wanted.rate))
        return fail("Das Aufnahmegerät \"" + device + "\" nimmt nicht mit " +
                    rateText(static_cast<unsigned>(wanted.rate)) + " auf wie die Wiedergabe (es bietet " +
                    rateText(rate) + ")");
    // At 44100 frames/s the ring is 44100 * 500 / 1000 = 22050 frames and the period 22050 / 8 =
    // 2756; the device may adjust both.
    snd_pcm_uframes_t ring = rate * kRingMs / 1000;
    snd_pcm_uframes_t period = ring / 8;
    err = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &ring);
    if (err >= 0)
        err = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
    if (err >= 0)
        err = snd_pcm_hw_params(pcm, hw);
    if (err >= 0)
        err = snd_pcm_prepare(pcm);
    if (err < 0)
        return fail(snd_strerror(err));
    opened.pcm = pcm;
    opened.format = {static_cast<int>(channels), static_cast<int>(rate), wanted.encoding};
}

} // namespace

AlsaCapture::~AlsaCapture() {
    stop();
}

bool AlsaCapture::open(const std::string& device, const AudioFormat& format, std::int64_t maxFrames,
                       std::string& error) {
    stop();
    // Shared ownership keeps the result alive for a worker that finishes after this call has given
    // up waiting.
    auto opened = std::make_shared<OpenedCapture>();
    const bool inTime =
        DeviceWorker::instance().runWithin([opened, device, format] { openCapture(device, format, *opened); },
                                           [opened] {
                                               if (opened->pcm)
                                                   snd_pcm_close(opened->pcm);
                                           },
                                           kOpenWait);
    if (!inTime) {
        error = snd_strerror(-ETIMEDOUT);
        return false;
    }
    if (!opened->pcm) {
        error = opened->error;
        return false;
    }
    try {
        m_data.assign(
            static_cast<std::size_t>(maxFrames) * static_cast<std::size_t>(opened->format.frameBytes()), 0);
    } catch (const std::bad_alloc&) {
        // m_pcm is not set yet, so stop() would not close this device.
        closeAlsaDevice(opened->pcm);
        error = "Für die Aufnahme ist nicht genug Speicher frei";
        return false;
    }
    m_pcm = opened->pcm;
    m_format = opened->format;
    m_maxFrames = maxFrames;
    m_frames = 0;
    m_overruns = 0;
    m_full = false;
    m_failed = false;
    m_failure.clear();
    return true;
}

bool AlsaCapture::start(std::string& error) {
    // A thread that ended by itself stays joinable until stop(), so a full or failed recording
    // cannot be restarted without a new open().
    if (!m_pcm || m_thread.joinable()) {
        error = snd_strerror(-EBADFD);
        return false;
    }
    const int err = snd_pcm_start(m_pcm);
    if (err < 0) {
        error = snd_strerror(err);
        return false;
    }
    // open() went through stop(), which left the flag set; it must be cleared before the thread
    // first reads it.
    m_stop = false;
    m_thread = std::thread([this] { record(); });
    return true;
}

void AlsaCapture::record() {
    const int frameBytes = m_format.frameBytes();
    while (!m_stop.load()) {
        const std::int64_t done = m_frames.load(std::memory_order_relaxed);
        if (done >= m_maxFrames) {
            m_full = true;
            return;
        }
        const int ready = snd_pcm_wait(m_pcm, kWaitMs);
        if (ready == 0)
            continue;
        const auto room = static_cast<snd_pcm_uframes_t>(m_maxFrames - done);
        // An error from the wait is passed on as if the read had returned it, so both share the
        // handling below. With 1000 frames done at 4 bytes each, reading continues at byte 4000.
        snd_pcm_sframes_t n =
            ready < 0 ? ready : snd_pcm_readi(m_pcm, m_data.data() + done * frameBytes, room);
        if (n == -EAGAIN)
            continue;
        if (n == -EPIPE || n == -ESTRPIPE) {
            // The device ran over: samples are lost. Counted; recording goes on, so the caller
            // sees the count as soon as it looks.
            m_overruns.fetch_add(1);
            // Recovery from an overrun leaves the stream prepared, not running, hence the new
            // start. If either call fails, the original error ends the recording.
            if (snd_pcm_recover(m_pcm, static_cast<int>(n), 1) >= 0 && snd_pcm_start(m_pcm) >= 0)
                continue;
        }
        if (n < 0) {
            // The text is written before the flag, so whoever sees the flag set can read it.
            m_failure = snd_strerror(static_cast<int>(n));
            m_failed = true;
            return;
        }
        // The release store publishes the frames before their count, pairing with the acquire in
        // framesRecorded().
        m_frames.store(done + n, std::memory_order_release);
    }
}

void AlsaCapture::stop() {
    m_stop = true;
    // The thread uses m_pcm, so it must have ended before the device is closed.
    if (m_thread.joinable())
        m_thread.join();
    if (m_pcm) {
        closeAlsaDevice(m_pcm);
        m_pcm = nullptr;
    }
}

} // namespace tovin
