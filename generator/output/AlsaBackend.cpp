#include "AlsaBackend.h"
#include "AlsaDevice.h"
#include "PlaybackAccount.h"
#include "StopFade.h"

#include <alsa/asoundlib.h>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace tovin {

namespace {

constexpr int kWatchdogMs = 200; // catches a device that fails without waking its descriptors
constexpr int kMinTickMs = 2;
constexpr int kDrainTickMs = 10; // while the last sound plays out
constexpr qint64 kDrainMarginMs = 3000;
// With a stop fade the device holds at most this much sound ahead of what is heard: a stop fades out
// what follows it, as what the device holds can no longer be taken back.
constexpr int kFadeLeadMs = 100;
constexpr qint64 kFadeMarginMs = 250; // a stop's fade is awaited no longer than its length and this
constexpr unsigned long kFadeTickMs = 2;

class AlsaBackend : public QObject, public AudioBackend {
public:
    explicit AlsaBackend(StreamIdentity identity) : m_identity(std::move(identity)) {
        connect(&m_timer, &QTimer::timeout, this, [this] { service(); });
    }
    ~AlsaBackend() override { close(); }

    bool open(const std::string& device, const AudioFormat& format, int bufferBytes, int numBuffers,
              std::string& error) override;
    bool isOpen() const override { return m_pcm != nullptr; }
    bool queue(const std::uint8_t* data, int size, std::string& error) override;
    void drain() override;
    void endOfSound() override;
    void startPlaying() override;
    void close() override;
    int underrunCount() const override { return m_account.underruns(); }
    void setStopFade(std::size_t frames) override { m_stopFadeFrames = frames; }
    bool fadeOutAndClose() override;

private:
    void watchDescriptors();
    void onDescriptor(int index);
    void service(bool woken = false);
    int writePending();
    bool recoverFrom(int err);
    void failWith(int err);
    void finishDrain();
    void arm(bool earlyWakeUp = false);
    void padWithSilence(snd_pcm_uframes_t frames);
    // `bytes` of the format's zero line after what is pending.
    void appendSilence(std::size_t bytes);
    void letRingRunEmpty();

    StreamIdentity m_identity;
    snd_pcm_t* m_pcm = nullptr;
    int m_frameBytes = 2;
    int m_rate = 44100;
    snd_pcm_uframes_t m_ringFrames = 0;
    snd_pcm_uframes_t m_availMin = 0; // one buffer's worth of room wakes us
    snd_pcm_uframes_t m_periodFrames = 0;

    std::vector<std::uint8_t> m_pending; // queued but not yet taken by the device
    PlaybackAccount m_account;

    std::vector<pollfd> m_fds;
    std::vector<pollfd> m_wokenFds;            // the same, with the woken one marked
    std::vector<QSocketNotifier*> m_notifiers; // kept from one device to the next
    QTimer m_timer;
    bool m_draining = false;
    QElapsedTimer m_drainClock;
    qint64 m_drainLimitMs = 0;
    bool m_inService = false;
    QElapsedTimer m_openClock; // the account's clock
    AudioFormat m_format;
    std::size_t m_stopFadeFrames = 0;
};

bool AlsaBackend::open(const std::string& device, const AudioFormat& format, int bufferBytes, int numBuffers,
                       std::string& error) {
    announceStream(m_identity);
    const auto lead =
        static_cast<snd_pcm_uframes_t>(m_stopFadeFrames > 0 ? fadeFramesFor(kFadeLeadMs, format.rate) : 0);
    const OpenedDevice opened = openAlsaDevice(device, format, bufferBytes, numBuffers, lead);
    if (!opened.pcm) {
        error = opened.error;
        return false;
    }
    m_pcm = opened.pcm;
    m_ringFrames = opened.ringFrames;
    m_periodFrames = opened.periodFrames;
    m_availMin = opened.availMin;
    m_frameBytes = format.frameBytes();
    m_rate = format.rate;
    m_format = format;
    m_pending.clear();
    m_pending.reserve(static_cast<std::size_t>(bufferBytes) * static_cast<std::size_t>(numBuffers) * 2);
    m_draining = false;
    // A stall: twice the time one buffer plays, and never below the watchdog's pace.
    m_account.open(m_ringFrames, std::max<qint64>(2 * static_cast<qint64>(bufferBytes / m_frameBytes) * 1000 /
                                                      std::max(m_rate, 1),
                                                  2 * kWatchdogMs));
    m_openClock.start();
    watchDescriptors();
    return true;
}

void AlsaBackend::watchDescriptors() {
    const int count = snd_pcm_poll_descriptors_count(m_pcm);
    m_fds.assign(static_cast<std::size_t>(std::max(count, 0)), pollfd{});
    if (count > 0)
        snd_pcm_poll_descriptors(m_pcm, m_fds.data(), static_cast<unsigned>(count));
    // The notifiers are pointed at the new descriptors rather than made anew: close() may run inside
    // a notifier's own activation, where it cannot be deleted, and a deferred deletion waits for the
    // event loop, which a script playing tone after tone inside a handler never returns to.
    for (std::size_t i = 0; i < m_fds.size(); ++i) {
        const auto type = (m_fds[i].events & POLLOUT) ? QSocketNotifier::Write : QSocketNotifier::Read;
        const auto make = [this, i, type] {
            auto* n = new QSocketNotifier(type, this);
            connect(n, &QSocketNotifier::activated, this, [this, i] { onDescriptor(static_cast<int>(i)); });
            return n;
        };
        if (i == m_notifiers.size()) {
            m_notifiers.push_back(make());
        } else if (m_notifiers[i]->type() != type) { // another kind of device: rare
            m_notifiers[i]->deleteLater();
            m_notifiers[i] = make();
        }
        m_notifiers[i]->setSocket(m_fds[i].fd);
        m_notifiers[i]->setEnabled(false);
    }
    m_timer.start(kWatchdogMs);
}

bool AlsaBackend::queue(const std::uint8_t* data, int size, std::string& error) {
    if (!m_pcm) {
        error = snd_strerror(-EBADFD);
        return false;
    }
    const int frames = size / m_frameBytes;
    m_pending.insert(m_pending.end(), data, data + static_cast<std::ptrdiff_t>(frames) * m_frameBytes);
    m_account.queueBuffer(static_cast<std::uint64_t>(frames));
    const int err = writePending();
    if (err < 0) {
        error = snd_strerror(err);
        return false;
    }
    if (!m_inService)
        arm();
    return true;
}

// Hands as much of the pending data to the device as it takes now. Returns a negative ALSA error
// when the device cannot go on.
int AlsaBackend::writePending() {
    std::size_t offset = 0;
    while (offset < m_pending.size()) {
        const auto frames = static_cast<snd_pcm_uframes_t>((m_pending.size() - offset) / m_frameBytes);
        const snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, m_pending.data() + offset, frames);
        if (n == -EAGAIN)
            break;
        if (n < 0) {
            if (!recoverFrom(static_cast<int>(n))) {
                m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(offset));
                return static_cast<int>(n);
            }
            continue;
        }
        offset += static_cast<std::size_t>(n) * static_cast<std::size_t>(m_frameBytes);
        m_account.written(static_cast<std::uint64_t>(n));
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(offset));
    return 0;
}

bool AlsaBackend::recoverFrom(int err) {
    if (err != -EPIPE && err != -ESTRPIPE && err != -EINTR)
        return false;
    if (snd_pcm_recover(m_pcm, err, 1) < 0)
        return false;
    // The ring also runs dry at the natural end of a tone: that counts only if sound follows.
    if (err == -EPIPE)
        m_account.ranDry();
    return true;
}

void AlsaBackend::onDescriptor(int index) {
    if (!m_pcm)
        return;
    std::vector<pollfd>& fds = m_wokenFds;
    fds = m_fds;
    for (std::size_t i = 0; i < fds.size(); ++i)
        fds[i].revents = static_cast<int>(i) == index ? fds[i].events : 0;
    unsigned short revents = 0;
    const int err =
        snd_pcm_poll_descriptors_revents(m_pcm, fds.data(), static_cast<unsigned>(fds.size()), &revents);
    if (err < 0 && !recoverFrom(err)) {
        failWith(err);
        return;
    }
    service(true);
}

// One pass: feed the device, report the buffers it has taken, and watch the end of a drain.
void AlsaBackend::service(bool woken) {
    if (!m_pcm || m_inService)
        return;
    m_inService = true;
    const QPointer<AlsaBackend> alive(this);
    int err = writePending();
    snd_pcm_sframes_t avail = 0;
    if (err >= 0) {
        avail = snd_pcm_avail_update(m_pcm);
        if (avail < 0 && recoverFrom(static_cast<int>(avail)))
            avail = snd_pcm_avail_update(m_pcm);
        if (avail < 0)
            err = static_cast<int>(avail);
    }
    if (err >= 0 && snd_pcm_state(m_pcm) == SND_PCM_STATE_DISCONNECTED)
        err = -ENODEV;
    if (err < 0) {
        m_inService = false;
        failWith(err);
        return;
    }
    const std::uint64_t taken = m_account.taken(avail);
    if (m_account.stalled(taken, avail, m_pending.empty(), m_openClock.elapsed()))
        padWithSilence(static_cast<snd_pcm_uframes_t>(avail));
    int played = 0;
    while (m_pcm && m_account.takePlayedBuffer(taken)) {
        ++played;
        if (listener())
            listener()->bufferPlayed(); // may queue more, close, or stop us
        if (!alive)
            return;
    }
    m_inService = false;
    if (!m_pcm)
        return;
    if (m_draining)
        finishDrain();
    else
        arm(woken && played == 0 && m_pending.empty());
}

// The descriptors wake us when the device has room for a buffer. Some devices (a sound server's
// plugin) wake at a smaller step than ours: after such a wake-up with nothing played, or while there
// is room but nothing to write, a timer set to the end of the oldest buffer takes over.
void AlsaBackend::arm(bool earlyWakeUp) {
    if (!m_pcm)
        return;
    const snd_pcm_sframes_t avail = snd_pcm_avail_update(m_pcm);
    const bool waitForRoom =
        !m_pending.empty() || (avail >= 0 && static_cast<snd_pcm_uframes_t>(avail) < m_availMin);
    const bool useDescriptors = waitForRoom && !m_draining && !earlyWakeUp;
    for (std::size_t i = 0; i < m_fds.size(); ++i)
        m_notifiers[i]->setEnabled(useDescriptors);
    int interval = kWatchdogMs;
    if (m_draining) {
        interval = kDrainTickMs;
    } else if (!useDescriptors) {
        const std::uint64_t left = m_account.framesToOldestEnd(m_account.taken(avail));
        interval = std::clamp(static_cast<int>(left * 1000 / static_cast<std::uint64_t>(std::max(m_rate, 1))),
                              kMinTickMs, kWatchdogMs);
    }
    if (m_timer.interval() != interval || !m_timer.isActive())
        m_timer.start(interval);
}

// A sound server may hold back playing until it has more than the output keeps queued (it can round
// its buffer up past ours); the output would then wait for a buffer that never finishes. Silence
// after the queued sound lets the server start; it counts as no buffer of the output's.
void AlsaBackend::appendSilence(std::size_t bytes) {
    const std::size_t at = m_pending.size();
    m_pending.resize(at + bytes);
    m_format.pcm().fillSilence(m_pending.data() + at, bytes);
}

void AlsaBackend::padWithSilence(snd_pcm_uframes_t frames) {
    const std::size_t bytes = static_cast<std::size_t>(frames) * static_cast<std::size_t>(m_frameBytes);
    m_pending.clear();
    appendSilence(bytes);
    const std::uint64_t before = m_account.writtenFrames();
    writePending();
    m_pending.clear();
    m_account.queueSilence(m_account.writtenFrames() - before); // what the device did not take is dropped
}

// A sound server reports running dry as soon as it cannot serve a whole period, while it still holds
// the rest of the last one, and recovering from that drops it. A period of silence queued behind
// the last sound, before the server runs dry, lets all of it be heard; the device closes once only
// the silence is left.
void AlsaBackend::endOfSound() {
    if (!m_pcm)
        return;
    const std::uint64_t frames = m_account.leadOut(m_periodFrames);
    if (frames == 0)
        return;
    appendSilence(static_cast<std::size_t>(frames) * static_cast<std::size_t>(m_frameBytes));
    writePending();
}

void AlsaBackend::startPlaying() {
    if (m_pcm && snd_pcm_state(m_pcm) == SND_PCM_STATE_PREPARED && m_account.writtenFrames() > 0)
        snd_pcm_start(m_pcm);
}

void AlsaBackend::drain() {
    if (!m_pcm)
        return;
    m_draining = true;
    m_drainClock.start();
    m_drainLimitMs = static_cast<qint64>(m_ringFrames) * 1000 / std::max(m_rate, 1) + kDrainMarginMs;
    letRingRunEmpty();
    endOfSound();
    if (snd_pcm_state(m_pcm) == SND_PCM_STATE_PREPARED && m_account.writtenFrames() > 0)
        snd_pcm_start(m_pcm);
    arm();
}

// Lets the ring run empty without counting as an underrun, so the delay stays readable.
void AlsaBackend::letRingRunEmpty() {
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    snd_pcm_uframes_t boundary = 0;
    if (snd_pcm_sw_params_current(m_pcm, sw) >= 0 && snd_pcm_sw_params_get_boundary(sw, &boundary) >= 0 &&
        snd_pcm_sw_params_set_stop_threshold(m_pcm, sw, boundary) >= 0)
        snd_pcm_sw_params(m_pcm, sw);
}

// The device keeps what it holds (at most the fade's lead); the sound after it fades out and the rest
// is dropped. The wait is short and bounded, and serves no events, so nothing can queue more.
bool AlsaBackend::fadeOutAndClose() {
    if (!m_pcm || m_stopFadeFrames == 0)
        return false;
    const std::size_t frameBytes = static_cast<std::size_t>(m_frameBytes);
    const std::size_t fade = std::min(m_stopFadeFrames, m_pending.size() / frameBytes);
    m_pending.resize(fade * frameBytes);
    fadeOutFrames(m_pending.data(), fade, m_format);
    // A period of silence behind the fade, so that a sound server plays all of it.
    appendSilence(static_cast<std::size_t>(m_periodFrames) * frameBytes);
    letRingRunEmpty();
    QElapsedTimer clock;
    clock.start();
    const qint64 limitMs =
        static_cast<qint64>(m_ringFrames + fade + m_periodFrames) * 1000 / std::max(m_rate, 1) +
        kFadeMarginMs;
    while (clock.elapsed() < limitMs) {
        if (writePending() < 0)
            break;
        if (snd_pcm_state(m_pcm) == SND_PCM_STATE_PREPARED && m_account.writtenFrames() > 0)
            snd_pcm_start(m_pcm);
        snd_pcm_sframes_t delay = 0;
        if (m_pending.empty() &&
            (snd_pcm_delay(m_pcm, &delay) < 0 || delay <= static_cast<snd_pcm_sframes_t>(m_periodFrames) ||
             snd_pcm_state(m_pcm) != SND_PCM_STATE_RUNNING))
            break;
        QThread::msleep(kFadeTickMs);
    }
    close();
    return true;
}

void AlsaBackend::finishDrain() {
    if (!m_pending.empty() && m_drainClock.elapsed() < m_drainLimitMs) {
        arm();
        return;
    }
    snd_pcm_sframes_t delay = 0;
    const int err = snd_pcm_delay(m_pcm, &delay);
    const snd_pcm_state_t state = snd_pcm_state(m_pcm);
    const bool playing = err >= 0 && delay > static_cast<snd_pcm_sframes_t>(m_account.leadOutFrames()) &&
                         state == SND_PCM_STATE_RUNNING;
    if (playing && m_drainClock.elapsed() < m_drainLimitMs) {
        arm();
        return;
    }
    close();
    if (listener())
        listener()->drained();
}

void AlsaBackend::failWith(int err) {
    const std::string text = snd_strerror(err);
    close();
    if (listener())
        listener()->deviceFailed(text);
}

void AlsaBackend::close() {
    m_timer.stop();
    for (QSocketNotifier* n : m_notifiers)
        n->setEnabled(false);
    m_fds.clear();
    if (m_pcm) {
        closeAlsaDevice(m_pcm);
        m_pcm = nullptr;
    }
    m_pending.clear();
    m_account.close();
    m_draining = false;
    m_inService = false;
}

} // namespace

std::unique_ptr<AudioBackend> makeAlsaBackend(StreamIdentity identity) {
    return std::make_unique<AlsaBackend>(std::move(identity));
}

} // namespace tovin
