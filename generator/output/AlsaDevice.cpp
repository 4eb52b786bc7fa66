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

// Whether a device that does not take the encoding's format is opened through ALSA's plug layer,
// which converts to what the device offers (S24_LE or S32_LE for 24 bits, for example). The two
// resolutions of old open the device as it is, and its refusal is the error.
bool plugWhenRefused(SampleEncoding encoding) {
    switch (encoding) {
    case SampleEncoding::Unsigned8:
    case SampleEncoding::Signed16:
        return false;
    case SampleEncoding::Signed24:
    case SampleEncoding::Signed32:
    case SampleEncoding::Float32:
        return true;
    }
    return false;
}

// The device's name behind ALSA's plug layer.
std::string throughPlug(const std::string& device) {
    const char quote = device.find('"') == std::string::npos ? '"' : '\'';
    return std::string("plug:") + quote + device + quote;
}

// The format was refused by the device itself (not the rest of the set-up).
constexpr int kFormatRefused = 1;

int configure(snd_pcm_t* pcm, const AudioFormat& format, int bufferBytes, int numBuffers,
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
    if (err >= 0 && snd_pcm_hw_params_test_format(pcm, hw, alsaSampleFormat(format.encoding)) < 0) {
        opened.error = snd_strerror(-EINVAL);
        return kFormatRefused;
    }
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
        return err;
    }
    return 0;
}

void openDevice(const std::string& device, const AudioFormat& format, int bufferBytes, int numBuffers,
                snd_pcm_uframes_t maxRing, OpenedDevice& opened, bool plugged = false) {
    snd_pcm_t* pcm = nullptr;
    const int err = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) {
        opened.error = snd_strerror(err);
        return;
    }
    const int result = configure(pcm, format, bufferBytes, numBuffers, maxRing, opened);
    if (result != 0) {
        snd_pcm_close(pcm);
        if (result == kFormatRefused && !plugged && plugWhenRefused(format.encoding))
            openDevice(throughPlug(device), format, bufferBytes, numBuffers, maxRing, opened, true);
        return;
    }
    opened.pcm = pcm;
    opened.deviceName = device;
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
    case SampleEncoding::Signed32:
        return SND_PCM_FORMAT_S32_LE;
    case SampleEncoding::Float32:
        return SND_PCM_FORMAT_FLOAT_LE;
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
        return {nullptr, snd_strerror(-ETIMEDOUT), 0, 0, 0, {}};
    return *opened;
}

void closeAlsaDevice(snd_pcm_t* pcm) {
    DeviceWorker::instance().runWithin([pcm] { closeDevice(pcm); }, {}, kCloseWait);
}

} // namespace tovin
