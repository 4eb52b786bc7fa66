#pragma once

#include "AudioBackend.h"

#include <alsa/asoundlib.h>

#include <string>

namespace tovin {

// A playback PCM opened and set up for the output, and what its ring and periods came out as.
struct OpenedDevice {
    snd_pcm_t* pcm = nullptr; // null when it could not be opened
    std::string error;        // then the sound system's text
    snd_pcm_uframes_t ringFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    snd_pcm_uframes_t availMin = 0; // one buffer's worth of room wakes the output
    std::string deviceName;         // as opened: the name asked for, or it behind the plug layer
};

// ALSA's name of each sample encoding.
snd_pcm_format_t alsaSampleFormat(SampleEncoding encoding);

// Opens the ALSA device `device` (non-blocking) for interleaved `format`, with a ring of
// `numBuffers` buffers of `bufferBytes` where the device allows it. Opening may wait on a sound
// server: it runs on the device worker, and a server that does not answer within a few seconds
// gives the text of ETIMEDOUT (the device is then closed once the server answers).
// A device that does not take a format of the wider resolutions is opened through ALSA's plug layer.
// With `maxRingFrames` the ring holds no more than that, in periods of a quarter of it, and a period
// of room wakes the output: the rest of its buffers waits in the output until the device has room.
OpenedDevice openAlsaDevice(const std::string& device, const AudioFormat& format, int bufferBytes,
                            int numBuffers, snd_pcm_uframes_t maxRingFrames = 0);

// Drops what the device holds and closes it, on the device worker, waiting at most a second for a
// sound server: the caller forgets `pcm` either way.
void closeAlsaDevice(snd_pcm_t* pcm);

} // namespace tovin
