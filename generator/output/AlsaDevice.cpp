#include "AlsaDevice.h"
#include "DeviceWorker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

namespace tovin {

namespace {

// How long the window waits for a sound server to open or close a device. A server answers within
// milliseconds; one that is hung would otherwise hold the window for the plugin's own time-out (30 s
// to open, a minute to close).
constexpr std::chrono::milliseconds kOpenWait{4000};
constexpr std::chrono::milliseconds kCloseWait{1000};

bool configure(snd_pcm_t* pcm, const AudioFormat& format, int bufferBytes, int numBuffers,
               snd_pcm_uframes_t maxRing, OpenedDevice& opened) {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    snd_pcm_sw_params_alloca(&sw);

    const snd_pcm_uframes_t asked = static_cast<snd_pcm_uframes_t>(bufferBytes / format.frameBytes());
    // The ring holds exactly the output's buffers where the device allows it: a sound server that
    // waits for a full ring before it plays would otherwise never start.
    snd_pcm_uframes_t ring = asked * static_cast<snd_pcm_uframes_t>(numBuffers);
    snd_pcm_uframes_t period = asked;
    const bool limited = maxRing > 0 && ring > maxRing;
    if (limited) {
        ring = maxRing;
        period = std::min(asked, std::max<snd_pcm_uframes_t>(maxRing / 4, 1));
    }
    int err = snd_pcm_hw_params_any(pcm, hw);
    if (err >= 0)
        err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (err >= 0)
        err = snd_pcm_hw_params_set_format(pcm, hw, alsaSampleFormat(format.encoding));
    if (err >= 0)
        err = snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(format.channels));
    if (err >= 0)
        err = snd_pcm_hw_params_set_rate_resample(pcm, hw, 1);
    if (err >= 0)
        err = snd_pcm_hw_params_set_rate(pcm, hw, static_cast<unsigned>(format.rate), 0);
    if (err >= 0)
        err = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &ring);
    if (err >= 0)
        err = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
    if (err >= 0)
        err = snd_pcm_hw_params(pcm, hw);
    if (err >= 0)
        err = snd_pcm_get_params(pcm, &opened.ringFrames, &period);
    opened.periodFrames = period;
    if (err >= 0)
        err = snd_pcm_sw_params_current(pcm, sw);
    if (err >= 0)
        err = snd_pcm_sw_params_set_avail_min(
            pcm, sw, opened.availMin = std::min(asked, limited ? period : opened.ringFrames));
    // Start once the whole first round is written: a sound server's plugin that starts on the first
    // buffer reports running dry before the rest arrives, and recovering from that drops sound.
    if (err >= 0)
        err = snd_pcm_sw_params_set_start_threshold(pcm, sw, opened.ringFrames);
    if (err >= 0)
        err = snd_pcm_sw_params(pcm, sw);
    if (err >= 0)
        err = snd_pcm_prepare(pcm);
    if (err < 0) {
        opened.error = snd_strerror(err);
        return false;
    }
    return true;
}

void openDevice(const std::string& device, const AudioFormat& format, int bufferBytes, int numBuffers,
                snd_pcm_uframes_t maxRing, OpenedDevice& opened) {
    snd_pcm_t* pcm = nullptr;
    const int err = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) {
        opened.error = snd_strerror(err);
        return;
    }
    if (!configure(pcm, format, bufferBytes, numBuffers, maxRing, opened)) {
        snd_pcm_close(pcm);
        return;
    }
    opened.pcm = pcm;
}

void closeDevice(snd_pcm_t* pcm) {
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
}

} // namespace

snd_pcm_format_t alsaSampleFormat(SampleEncoding encoding) {
    switch (encoding) {
    case SampleEncoding::Unsigned8:
        return SND_PCM_FORMAT_U8;
    case SampleEncoding::Signed16:
        return SND_PCM_FORMAT_S16_LE;
    case SampleEncoding::Signed24:
        return SND_PCM_FORMAT_S24_3LE;
    }
    return SND_PCM_FORMAT_S16_LE;
}

OpenedDevice openAlsaDevice(const std::string& device, const AudioFormat& format, int bufferBytes,
                            int numBuffers, snd_pcm_uframes_t maxRingFrames) {
    auto opened = std::make_shared<OpenedDevice>();
    const bool inTime = DeviceWorker::instance().runWithin(
        [opened, device, format, bufferBytes, numBuffers, maxRingFrames] {
            openDevice(device, format, bufferBytes, numBuffers, maxRingFrames, *opened);
        },
        [opened] {
            if (opened->pcm)
                closeDevice(opened->pcm);
        },
        kOpenWait);
    if (!inTime)
        return {nullptr, snd_strerror(-ETIMEDOUT)};
    return *opened;
}

void closeAlsaDevice(snd_pcm_t* pcm) {
    DeviceWorker::instance().runWithin([pcm] { closeDevice(pcm); }, {}, kCloseWait);
}

} // namespace tovin
