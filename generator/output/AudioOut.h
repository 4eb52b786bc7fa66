#pragma once

#include "AudioBackend.h"
#include "PlaybackTap.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovin {

// AudioOut: the buffered sound output. Its contract:
//  - Start opens the device, fills every buffer inside the call (only the first fill's result
//    decides), queues them and returns; OnStart/OnStop are posted to the GUI thread's queue and
//    run after the causing call has returned.
//  - Each played buffer is refilled on the GUI thread and queued again when the fill says true;
//    once every buffer filled with true has played, the device closes and OnStop follows.
//  - StopAtOnce drops all queued sound and closes the device; OnStop follows.
//  - Stop does the same, unless a stop fade is set and the backend can fade: then the sound fades out
//    from close to the sample being heard, and the call returns once the fade has been heard.
class AudioOut : public QObject {
    Q_OBJECT
public:
    using FillHandler = std::function<bool(std::uint8_t* buffer, int& size)>;
    // Who the output reports to: the fill of each buffer, the start and stop notifications, and
    // that a held stream has queued all its sound (see setHoldOpen).
    struct Listener {
        FillHandler fill;
        std::function<void()> started;
        std::function<void()> stopped;
        std::function<void()> soundQueued;
    };

    // `devices` are the ALSA names of the devices listed at start-up: WaveDevice k opens the k-th.
    explicit AudioOut(std::unique_ptr<AudioBackend> backend, std::vector<std::string> devices = {},
                      QObject* parent = nullptr);
    // With its listener from the start: OnFillBuffer, OnStart, OnStop and OnSoundQueued are the
    // listener's.
    AudioOut(std::unique_ptr<AudioBackend> backend, std::vector<std::string> devices, Listener listener,
             QObject* parent = nullptr);
    ~AudioOut() override;

    void setStereo(bool stereo);
    bool stereo() const;
    void setFrameRate(int rate);
    int frameRate() const;
    void setQuantization(int bits); // limited to 8..24: the integer encoding of that many bits
    int quantization() const;
    // The samples' encoding, of which the quantization is the bits.
    void setSampleEncoding(SampleEncoding encoding);
    SampleEncoding sampleEncoding() const;
    void setNumBuffers(int count); // limited to 2..4
    int numBuffers() const;
    void setBufferSize(int bytes); // >= 512, whole frames; re-creates the buffers
    int bufferSize() const;
    void setWaveDevice(int device); // -1 = the system's default
    int waveDevice() const;

    // The fade of a stop by Stop(), in ms (0: none); it takes effect at the next Start.
    void setStopFadeMs(int ms);
    int stopFadeMs() const;

    bool Start();
    void StopAtOnce();
    void Stop();
    bool Active() const;
    std::string ErrorMessage() const;
    // The output stopped because the device failed while playing (unplugged, sound server gone);
    // ErrorMessage() holds the sound system's reason. Cleared by the next Start.
    bool DeviceLost() const;

    FillHandler OnFillBuffer;
    std::function<void()> OnStart;
    std::function<void()> OnStop;

    // Held streams, for scripts that play line after line without a gap. With holdOpen set, a fill
    // that says no keeps the device open: the sound so far plays on and OnSoundQueued is posted.
    // The owner then either continues the stream with the next sound, on the same device and
    // format, or finishes it. A held stream that plays out before either comes stays open.
    // A fill that gives less than a whole buffer is a sound's last: OnSoundQueued follows it at once,
    // and the next sound is queued behind it into a second set of buffers, so that it never waits
    // for the device to report what it has played (a sound server does so in large steps). The
    // device plays a held stream as soon as its sound is queued, even when that does not fill it.
    void setHoldOpen(bool hold);
    bool isHeld() const;
    // Fills the buffers not playing and queues them behind the sound before: the first of these
    // fills decides, and the next round of buffers is played whole, as after Start. False with
    // ErrorMessage "There must be at least one filled buffer" when the first fill says no; the
    // stream then stays held.
    bool continueStream();
    // Asks for no more data: what is queued plays out, the device closes and OnStop follows.
    void finishStream();
    // The open device plays what a start with this rate, buffer count and buffer size (and the
    // other settings as they are) would open: a held stream can go on with them.
    bool streamFits(int frameRate, int numBuffers, int bufferBytes) const;
    // The next buffer filled carries a new mark, returned here; soundingMark() is the latest mark
    // whose buffer has begun to sound (-1: none yet). Marks only grow.
    int markNextBuffer();
    int soundingMark() const;
    std::function<void()> OnSoundQueued;

    AudioBackend& backend();
    const AudioBackend& backend() const;

    // Who hears each buffer as it begins to sound (none: nobody, and nothing is copied for it).
    void setTap(PlaybackTap* tap);
    PlaybackTap* tap() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tovin
