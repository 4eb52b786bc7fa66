#pragma once

#include "PcmFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovin {

// The PCM format AudioOut opens: interleaved frames of `channels` channels at `rate` frames per
// second, each sample in `encoding`.
struct AudioFormat {
    int channels = 1;
    int rate = 44100;
    SampleEncoding encoding = SampleEncoding::Signed16;

    PcmFormat pcm() const { return {encoding, channels}; }
    int bits() const { return encodingInfo(encoding).bits; }
    int frameBytes() const { return pcm().frameBytes(); }
    bool operator==(const AudioFormat&) const = default;
};

// What a backend reports back to AudioOut. Every call arrives from the GUI thread's event loop, never
// from inside a call AudioOut made into the backend, so AudioOut may call the backend again from here.
class AudioBackendListener {
public:
    virtual ~AudioBackendListener() = default;

    // The oldest queued buffer has been played in full.
    virtual void bufferPlayed() = 0;
    // After drain(): everything queued has been heard; the device may be closed.
    virtual void drained() = 0;
    // The device failed while open (unplugged, server gone); `error` is the sound system's text.
    virtual void deviceFailed(const std::string& error) = 0;
};

// One way of playing sound: the sound card through ALSA, or an offline sink. A backend plays the
// buffers queued to it in order and tells its listener as each one has played.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    void setListener(AudioBackendListener* listener) { m_listener = listener; }

    // Opens the device ALSA knows as `device` ("default": the system's default) for `format`, sized
    // for `numBuffers` buffers of `bufferBytes` bytes. On failure returns false with the sound
    // system's description in `error`.
    virtual bool open(const std::string& device, const AudioFormat& format, int bufferBytes, int numBuffers,
                      std::string& error) = 0;
    virtual bool isOpen() const = 0;

    // Queues `size` bytes (whole frames) for playing after what is already queued; the data is
    // copied. On failure returns false with the sound system's description in `error`.
    virtual bool queue(const std::uint8_t* data, int size, std::string& error) = 0;

    // No more data will come: report drained() once everything queued has been heard.
    virtual void drain() = 0;

    // The sound has probably ended (a fill said no), though the owner may still queue more before
    // drain(). A backend that needs a lead-out for the last sound to be heard queues it now.
    virtual void endOfSound() {}

    // All the sound there is for now has been queued, though more may follow: a backend that waits
    // for a full ring before it starts playing starts now.
    virtual void startPlaying() {}

    // Drops whatever is queued or playing and closes the device at once; no listener call follows.
    virtual void close() = 0;

    // Set before open: a stop may fade out over `frames` (0: stops cut at once). A backend that can fade
    // then keeps little sound handed to the device ahead of what is heard, so the fade follows soon.
    virtual void setStopFade(std::size_t frames) { (void)frames; }

    // Fades out the sound not yet handed to the device over the stop fade, drops what comes after it,
    // waits until the fade has been heard and closes the device; no listener call follows. False when
    // this backend cannot fade (or no fade is set): then it has done nothing.
    virtual bool fadeOutAndClose() { return false; }

    // Underruns recovered while playing since the last open.
    virtual int underrunCount() const { return 0; }

protected:
    AudioBackendListener* listener() const { return m_listener; }

private:
    AudioBackendListener* m_listener = nullptr;
};

} // namespace tovin
