#include "AudioOut.h"

#include "DeviceList.h"
#include "StopFade.h"

#include <QMetaObject>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace tovin {

namespace {
constexpr int kMinBufferSize = 512;
constexpr int kMaxBuffers = 4;
// A held stream has a second set of buffers: the next line's sound is queued behind the last of the
// line before as soon as that is filled, whatever of it the device has played.
constexpr int kMaxSlots = 2 * kMaxBuffers;
} // namespace

struct AudioOut::Impl : AudioBackendListener {
    AudioOut* q;
    std::unique_ptr<AudioBackend> backend;

    bool stereo = false;
    int frameRate = 44100;
    SampleEncoding encoding = SampleEncoding::Signed16;
    int numBuffers = 4;
    int requestedSize = 16384;
    int waveDevice = -1;
    int stopFadeMs = 0;
    std::vector<std::string> devices;

    std::vector<std::vector<std::uint8_t>> buffers;
    std::array<int, kMaxSlots> sizes{};

    // Buffers queued to the backend, oldest first: a tiny fixed ring so playing never allocates.
    std::array<int, kMaxSlots> inFlight{};
    int inFlightHead = 0;
    int inFlightCount = 0;

    bool active = false;
    bool wantData = false; // cleared once queuing failed: play out what is queued, ask for no more
    bool draining = false;
    bool deviceLost = false; // the last stop came from the device failing
    // Held streams (see setHoldOpen).
    bool holdOpen = false;
    bool held = false;
    int roundLeft = 0; // refills still played whole, as in Start's first round
    AudioFormat openFormat;
    int openSize = 0;
    int openBuffers = 0;
    int openDevice = -1;
    std::array<int, kMaxSlots> marks{};
    int nextMark = 0;
    int pendingMark = -1;
    int sounding = -1;
    PlaybackTap* tap = nullptr;
    std::string error;

    Impl(AudioOut* owner, std::unique_ptr<AudioBackend> b) : q(owner), backend(std::move(b)) {
        backend->setListener(this);
    }

    int frameBytes() const {
        return std::max(1, AudioFormat{stereo ? 2 : 1, frameRate, encoding}.frameBytes());
    }

    // The largest whole number of frames not above the requested size (and never below 512 bytes).
    int effectiveSize() const {
        const int fb = frameBytes();
        return std::max(kMinBufferSize, requestedSize) / fb * fb;
    }

    int slotCount() const { return holdOpen ? 2 * numBuffers : numBuffers; }

    void createBuffers() {
        const auto size = static_cast<std::size_t>(effectiveSize());
        buffers.assign(static_cast<std::size_t>(slotCount()), std::vector<std::uint8_t>(size));
    }

    bool buffersFit() const {
        if (static_cast<int>(buffers.size()) != slotCount())
            return false;
        return std::all_of(buffers.begin(), buffers.end(),
                           [&](const auto& b) { return static_cast<int>(b.size()) == effectiveSize(); });
    }

    // Asks the owner for one buffer; a size the handler lowered is cut to whole frames.
    bool fill(int index) {
        marks[static_cast<std::size_t>(index)] = pendingMark;
        pendingMark = -1;
        int size = effectiveSize();
        bool result =
            q->OnFillBuffer ? q->OnFillBuffer(buffers[static_cast<std::size_t>(index)].data(), size) : false;
        const int fb = frameBytes();
        sizes[static_cast<std::size_t>(index)] = std::clamp(size, 0, effectiveSize()) / fb * fb;
        return result;
    }

    bool queue(int index, std::string& err) {
        const auto i = static_cast<std::size_t>(index);
        if (!backend->queue(buffers[i].data(), sizes[i], err))
            return false;
        inFlight[static_cast<std::size_t>((inFlightHead + inFlightCount) % kMaxSlots)] = index;
        ++inFlightCount;
        return true;
    }

    // The oldest queued buffer is the one sounding now.
    void tellTap() {
        if (inFlightCount == 0)
            return;
        const auto i = static_cast<std::size_t>(inFlight[static_cast<std::size_t>(inFlightHead)]);
        sounding = std::max(sounding, marks[i]);
        if (!tap)
            return;
        tap->playing(buffers[i].data(), sizes[i], AudioFormat{stereo ? 2 : 1, frameRate, encoding});
    }

    int popInFlight() {
        const int index = inFlight[static_cast<std::size_t>(inFlightHead)];
        inFlightHead = (inFlightHead + 1) % kMaxSlots;
        --inFlightCount;
        return index;
    }

    int bytesInFlight() const {
        int bytes = 0;
        for (int k = 0; k < inFlightCount; ++k)
            bytes += sizes[static_cast<std::size_t>(
                inFlight[static_cast<std::size_t>((inFlightHead + k) % kMaxSlots)])];
        return bytes;
    }

    bool inFlightNow(int index) const {
        for (int k = 0; k < inFlightCount; ++k)
            if (inFlight[static_cast<std::size_t>((inFlightHead + k) % kMaxSlots)] == index)
                return true;
        return false;
    }

    // In a held stream the line's sound is all queued once a fill says no and gives nothing, or gives
    // less than a whole buffer (a tone of exact length, a delay's silence: their last buffer). The
    // next line then follows at once, into a buffer of the second set if need be: waiting until the
    // device has played one of this line's buffers would come too late when the device reports its
    // progress in steps larger than what is left of the line.
    enum class LineEnd { No, Empty, Last };
    LineEnd lineEnd(int index, bool more) const {
        if (!holdOpen)
            return LineEnd::No;
        const int size = sizes[static_cast<std::size_t>(index)];
        if (!more && size == 0)
            return LineEnd::Empty; // not queued
        if (more && size < effectiveSize())
            return LineEnd::Last; // queued
        return LineEnd::No;
    }

    void post(std::function<void()> AudioOut::*event) {
        QMetaObject::invokeMethod(
            q,
            [o = q, event] {
                if (o->*event)
                    (o->*event)();
            },
            Qt::QueuedConnection);
    }

    // Closes the device and tells the owner through its queue.
    void closeDevice() {
        active = false;
        inFlightCount = 0;
        backend->close();
        if (tap)
            tap->stopped();
        post(&AudioOut::OnStop);
    }

    void bufferPlayed() override {
        if (!active || inFlightCount == 0)
            return;
        const int index = popInFlight();
        // A held stream that has queued into its second set refills once less than a set's worth is
        // queued (without hold that is always so).
        if (wantData && !draining && !held && bytesInFlight() < numBuffers * effectiveSize()) {
            bool more = fill(index);
            if (!active)
                return; // the handler stopped the output
            const LineEnd end = lineEnd(index, more);
            if (end != LineEnd::No) {
                roundLeft = 0;
            } else if (roundLeft > 0) {
                --roundLeft;
                more = true;
            }
            std::string err;
            if (more && !queue(index, err)) {
                error = err;
                wantData = false;
            }
            if (!more || end == LineEnd::Last)
                soundEnded();
        }
        tellTap();
        if (inFlightCount == 0 && !draining) {
            // A held stream whose next sound comes late stays open: the device runs dry and is
            // recovered when the sound comes, a short gap rather than closing and opening again.
            if (held)
                return;
            draining = true;
            backend->drain();
        }
    }

    void soundEnded() {
        if (!holdOpen) {
            backend->endOfSound();
            return;
        }
        held = true;
        post(&AudioOut::OnSoundQueued);
    }

    void drained() override {
        if (active)
            closeDevice();
    }

    // The backend has closed the device already; the owner still hears of the stop.
    void deviceFailed(const std::string& text) override {
        if (!active)
            return; // one failure, one stop
        error = text;
        deviceLost = true;
        closeDevice();
    }
};

AudioOut::AudioOut(std::unique_ptr<AudioBackend> backend, std::vector<std::string> devices, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, std::move(backend))) {
    d->devices = std::move(devices);
    d->createBuffers();
}

AudioOut::AudioOut(std::unique_ptr<AudioBackend> backend, std::vector<std::string> devices, Listener listener,
                   QObject* parent)
    : AudioOut(std::move(backend), std::move(devices), parent) {
    OnFillBuffer = std::move(listener.fill);
    OnStart = std::move(listener.started);
    OnStop = std::move(listener.stopped);
    OnSoundQueued = std::move(listener.soundQueued);
}

AudioOut::~AudioOut() {
    if (d->backend->isOpen())
        d->backend->close();
    d->backend->setListener(nullptr);
}

void AudioOut::setStereo(bool stereo) {
    d->stereo = stereo;
}
bool AudioOut::stereo() const {
    return d->stereo;
}
void AudioOut::setFrameRate(int rate) {
    d->frameRate = rate;
}
int AudioOut::frameRate() const {
    return d->frameRate;
}
void AudioOut::setQuantization(int bits) {
    d->encoding = encodingWithBits(std::clamp(bits, 8, 24) / 8 * 8).value_or(SampleEncoding::Signed16);
}
int AudioOut::quantization() const {
    return encodingInfo(d->encoding).bits;
}
void AudioOut::setSampleEncoding(SampleEncoding encoding) {
    d->encoding = encoding;
}
SampleEncoding AudioOut::sampleEncoding() const {
    return d->encoding;
}
void AudioOut::setNumBuffers(int count) {
    d->numBuffers = std::clamp(count, 2, kMaxBuffers);
}
int AudioOut::numBuffers() const {
    return d->numBuffers;
}

void AudioOut::setBufferSize(int bytes) {
    d->requestedSize = bytes;
    d->createBuffers();
}

int AudioOut::bufferSize() const {
    return d->effectiveSize();
}
void AudioOut::setWaveDevice(int device) {
    d->waveDevice = device;
}
int AudioOut::waveDevice() const {
    return d->waveDevice;
}

bool AudioOut::Start() {
    if (d->backend->isOpen()) {
        d->error = "Wave output device is already open";
        return false;
    }
    // The format may have changed since the buffers were made; playing must never overrun them.
    if (!d->buffersFit())
        d->createBuffers();

    d->deviceLost = false;
    const AudioFormat format{d->stereo ? 2 : 1, d->frameRate, d->encoding};
    std::string device = kDefaultAlsaDevice;
    if (d->waveDevice >= 0) {
        if (d->waveDevice >= static_cast<int>(d->devices.size())) {
            d->error = std::strerror(ENODEV);
            return false;
        }
        device = d->devices[static_cast<std::size_t>(d->waveDevice)];
    }
    std::string err;
    d->backend->setStopFade(fadeFramesFor(d->stopFadeMs, d->frameRate));
    if (!d->backend->open(device, format, d->effectiveSize(), d->numBuffers, err)) {
        d->error = err;
        return false;
    }
    d->post(&AudioOut::OnStart);

    d->active = true;
    d->wantData = true;
    d->draining = false;
    d->held = false;
    d->roundLeft = 0;
    d->openFormat = format;
    d->openSize = d->effectiveSize();
    d->openBuffers = d->numBuffers;
    d->openDevice = d->waveDevice;
    d->inFlightHead = 0;
    d->inFlightCount = 0;
    if (!d->fill(0)) {
        d->closeDevice();
        d->error = "There must be at least one filled buffer";
        return false;
    }
    // The first round is played whole: later results only matter once a buffer comes back. A held
    // stream's line that ends within it takes no more of it: the rest is the next line's.
    bool roundHasAll = false;
    int filled = 1;
    Impl::LineEnd end = d->lineEnd(0, true);
    for (int i = 1; i < d->numBuffers && end == Impl::LineEnd::No; ++i) {
        const bool more = d->fill(i);
        roundHasAll = !more || roundHasAll;
        end = d->lineEnd(i, more);
        if (end != Impl::LineEnd::Empty)
            filled = i + 1;
    }
    bool fillsRing = filled == d->numBuffers;
    for (int i = 0; i < filled; ++i) {
        fillsRing = fillsRing && d->sizes[static_cast<std::size_t>(i)] == d->effectiveSize();
        if (!d->queue(i, err)) {
            d->error = err;
            if (i == 0) {
                d->closeDevice();
                return false;
            }
            d->wantData = false;
            break;
        }
    }
    d->tellTap();
    // A held stream whose first sound is shorter than the ring: the device would wait for a full
    // ring, which only the next line could bring; it plays now, and the next line follows at once.
    if (d->holdOpen && (roundHasAll || !fillsRing))
        d->backend->startPlaying();
    if (end != Impl::LineEnd::No)
        d->soundEnded();
    return true;
}

void AudioOut::setHoldOpen(bool hold) {
    d->holdOpen = hold;
}

bool AudioOut::isHeld() const {
    return d->active && d->held;
}

bool AudioOut::continueStream() {
    if (!isHeld())
        return false;
    d->held = false;
    d->roundLeft = d->numBuffers;
    bool first = true;
    const int slotTotal = static_cast<int>(d->buffers.size());
    for (int index = 0; index < slotTotal && d->roundLeft > 0 && d->active && d->wantData; ++index) {
        if (d->inFlightNow(index))
            continue;
        const bool more = d->fill(index);
        if (!d->active)
            return true; // the handler stopped the output
        if (first && !more) {
            d->held = true;
            d->roundLeft = 0;
            d->error = "There must be at least one filled buffer";
            return false;
        }
        first = false;
        const Impl::LineEnd end = d->lineEnd(index, more);
        if (end == Impl::LineEnd::Empty) {
            d->roundLeft = 0;
            d->soundEnded();
            break;
        }
        --d->roundLeft;
        std::string err;
        if (!d->queue(index, err)) {
            d->error = err;
            d->wantData = false;
        }
        if (end == Impl::LineEnd::Last) {
            d->roundLeft = 0;
            d->soundEnded();
            break;
        }
    }
    // After running dry the device waits for a full ring again; what is queued plays now.
    d->backend->startPlaying();
    return true;
}

void AudioOut::finishStream() {
    if (!d->active || d->draining)
        return;
    d->wantData = false;
    d->backend->endOfSound();
    if (d->held) {
        d->held = false;
        if (d->inFlightCount == 0) {
            d->draining = true;
            d->backend->drain();
        }
    }
}

bool AudioOut::streamFits(int frameRate, int numBuffers, int bufferBytes) const {
    const AudioFormat now{d->stereo ? 2 : 1, frameRate, d->encoding};
    const int fb = std::max(1, now.frameBytes());
    const int size = std::max(kMinBufferSize, bufferBytes) / fb * fb;
    return d->active && now.channels == d->openFormat.channels && now.rate == d->openFormat.rate &&
           now.encoding == d->openFormat.encoding && size == d->openSize &&
           std::clamp(numBuffers, 2, kMaxBuffers) == d->openBuffers && d->waveDevice == d->openDevice;
}

int AudioOut::markNextBuffer() {
    d->pendingMark = d->nextMark++;
    return d->pendingMark;
}

int AudioOut::soundingMark() const {
    return d->sounding;
}

void AudioOut::StopAtOnce() {
    if (!d->backend->isOpen())
        return;
    d->closeDevice();
}

void AudioOut::Stop() {
    if (!d->backend->isOpen())
        return;
    // The backend has closed the device once the fade was heard; the owner hears of the stop as ever.
    if (d->stopFadeMs > 0 && d->active)
        d->backend->fadeOutAndClose();
    d->closeDevice();
}

void AudioOut::setStopFadeMs(int ms) {
    d->stopFadeMs = std::max(ms, 0);
}
int AudioOut::stopFadeMs() const {
    return d->stopFadeMs;
}

bool AudioOut::Active() const {
    return d->active;
}
std::string AudioOut::ErrorMessage() const {
    return d->error;
}
bool AudioOut::DeviceLost() const {
    return d->deviceLost;
}
AudioBackend& AudioOut::backend() {
    return *d->backend;
}

const AudioBackend& AudioOut::backend() const {
    return const_cast<AudioOut*>(this)->backend();
}
void AudioOut::setTap(PlaybackTap* tap) {
    d->tap = tap;
}
PlaybackTap* AudioOut::tap() const {
    return d->tap;
}

} // namespace tovin
