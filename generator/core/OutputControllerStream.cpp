// The output switching as a script's stream: gapless scripts.
#include "OutputController.h"

#include "FrequencyLimits.h"
#include "NumberReaders.h"

#include <algorithm>
#include <cstring>

namespace tovin {

void OutputController::beginRun() {
    m_inRun = true;
    m_flashDue = false;
    m_restartPending = false;
    m_out.setHoldOpen(true);
}

void OutputController::endRun() {
    m_out.setHoldOpen(false);
    m_inRun = false;
    m_restartPending = false;
    m_silenceLeft = -1;
    if (m_flashDue && m_view.flashWhenFinished())
        m_view.runFlash();
    m_flashDue = false;
}

bool OutputController::held() const {
    return m_out.isHeld();
}

bool OutputController::soundOpen() const {
    return m_out.Active();
}

std::int32_t OutputController::streamRate() const {
    return m_out.frameRate();
}

int OutputController::markNextSound() {
    return m_out.markNextBuffer();
}

int OutputController::soundingMark() const {
    return m_out.soundingMark();
}

void OutputController::soundQueued() {
    // A notice that arrives after the stream went on or closed is stale.
    if (m_out.isHeld())
        m_signalRunning = false;
}

void OutputController::endSound() {
    if (!m_out.Active())
        return;
    m_restartPending = false;
    m_signalRunning = true;
    m_out.finishStream();
}

void OutputController::playSilence(std::int64_t samples) {
    if (!m_out.isHeld())
        return;
    m_silenceLeft = std::max<std::int64_t>(samples, 0);
    m_signalRunning = true;
    if (!m_out.continueStream()) {
        // Nothing to queue (no samples): the line is over at once.
        m_silenceLeft = -1;
        m_signalRunning = false;
    }
}

bool OutputController::fillSilence(std::uint8_t* buffer, int& size) {
    const PcmFormat pcm(m_out.sampleEncoding(), m_stereo.options().channels());
    const int frameBytes = pcm.frameBytes();
    if (m_silenceLeft <= 0) {
        size = 0;
        return false;
    }
    const std::int64_t frames = std::min<std::int64_t>(m_silenceLeft, size / frameBytes);
    size = static_cast<int>(frames) * frameBytes;
    pcm.fillSilence(buffer, static_cast<std::size_t>(size));
    m_silenceLeft -= frames;
    return true;
}

// The next tone goes on the open device when it plays the same format; otherwise the sound queued
// so far plays out, the device closes, and the stop notification opens it again for this line.
void OutputController::nextLineOnOpenDevice() {
    m_logic.fEditExit(); // as a start does; it also names the device
    const int buffers = StrToIntStrict(m_view.buffersText());
    // As at switch-on: the buffer size counts bytes per channel, of 16-bit samples above 8 bits.
    const int bufferSize = PcmFormat(m_out.sampleEncoding(), m_stereo.options().channels())
                               .bufferBytes(StrToIntStrict(m_view.bufferSizeText()));
    m_signalRunning = true;
    if (!m_out.isHeld() || !m_out.streamFits(m_state.Fs, buffers, bufferSize)) {
        m_restartPending = true;
        m_out.finishStream();
        return;
    }
    m_silenceLeft = -1;
    beginTone(m_state, m_out.numBuffers(), nextNoiseSeed());
    // The right ear's voice starts the new tone with the left (with the beat, where it fits).
    m_stereo.start(m_state, playableStereo(m_state, m_fields.stereoOptions()));
    if (!m_out.continueStream())
        soundcardFailed();
}

} // namespace tovin
