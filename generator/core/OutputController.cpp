#include "OutputController.h"

#include "FrequencyLimits.h"
#include "FrequencySliderLogic.h"
#include "NumberReaders.h"
#include "SampleSynth.h"

namespace tovin {

OutputController::OutputController(EngineState& state, ToneFields& fields, ToneLogic& logic, AudioOut& out,
                                   GeneratorView& view)
    : m_state(state), m_fields(fields), m_logic(logic), m_out(out), m_view(view) {}

void OutputController::OnButtonClick() {
    if (m_inRun && m_out.Active()) {
        nextLineOnOpenDevice();
        return;
    }
    if (m_out.Active()) {
        m_switchedOffByUser = true;
        stopsignal();
        return;
    }
    switchOn();
}

void OutputController::switchOn() {
    m_silenceLeft = -1;
    m_logic.fEditExit();
    m_view.setOutputSettingsEnabled(false);
    const StereoOptions stereo = m_fields.stereoOptions();
    m_out.setStereo(stereo.on);
    m_out.setFrameRate(m_state.Fs);
    m_out.setNumBuffers(StrToIntStrict(m_view.buffersText()));
    // The buffer size counts bytes per channel, of 16-bit samples above 8 bits: two channels and the
    // wider samples keep the latency of one channel at 16 bits.
    m_out.setBufferSize(PcmFormat(m_out.sampleEncoding(), stereo.channels())
                            .bufferBytes(StrToIntStrict(m_view.bufferSizeText())));
    beginTone(m_state, m_out.numBuffers(), nextNoiseSeed());
    // With a ramp, a stop fades out over the same length instead of breaking off.
    m_out.setStopFadeMs(m_fields.signalOptions().rampMs);
    m_stereo.start(m_state, playableStereo(m_state, stereo));
    if (!m_out.Start())
        soundcardFailed();
}

// A failed start, or a device lost while playing: the message, and a running script ends.
void OutputController::soundcardFailed() {
    m_view.showMessage(std::string("Soundcard Error! The system message returned by ALSA was: ") + "\r" +
                       m_out.ErrorMessage());
    stopsignal();
    m_signalRunning = false;
    m_view.endScript();
}

void OutputController::stopsignal() {
    m_out.Stop();
}

void OutputController::scriptNext() {
    m_restartPending = false;
    stopsignal();
    m_signalRunning = false;
}

void OutputController::scriptCancel() {
    scriptNext();
    m_view.endScript();
}

void OutputController::AudioOut1Start() {
    m_view.setLedRunning(true);
    m_signalRunning = true;
}

void OutputController::AudioOut1Stop() {
    const bool userSwitchOff = m_switchedOffByUser;
    m_switchedOffByUser = false;
    // A lost device is no finished tone: no flash, but the sound card's message.
    const bool deviceLost = m_out.DeviceLost();
    // A gapless run flashes once, when its sound has ended (endRun).
    if (m_inRun)
        m_flashDue = !deviceLost && (m_flashDue || !userSwitchOff);
    else if (m_view.flashWhenFinished() && !userSwitchOff && !deviceLost)
        m_view.runFlash();
    m_view.setOutputSettingsEnabled(true);
    m_view.setLedRunning(false);
    if (m_restartPending && !deviceLost) {
        // The running flag stays set: the script still waits for this line. This runs from the
        // event loop, which no error may reach.
        m_restartPending = false;
        try {
            switchOn();
        } catch (const ConversionError& e) {
            m_signalRunning = false;
            m_view.showError(e.what());
        }
        return;
    }
    m_restartPending = false;
    m_signalRunning = false;
    if (deviceLost)
        soundcardFailed();
}

bool OutputController::AudioOut1FillBuffer(std::uint8_t* buffer, int& size) {
    if (m_silenceLeft >= 0)
        return fillSilence(buffer, size);
    if (m_stereo.options().on)
        return m_stereo.fill(m_state, readLiveInputs(m_fields, m_out.sampleEncoding()), buffer, size);
    return tovin::AudioOut1FillBuffer(m_state, m_fields, m_out.sampleEncoding(), buffer, size);
}

void OutputController::FSListChange() {
    m_state.Fs = FsFromBandwidth(m_fields.bandwidthText());
    const std::int32_t half = m_state.Fs / 2;
    if (m_slider) {
        m_slider->setHighest(sliderscale::highestPosition(m_state.Fs));
        m_slider->setMaxFreqText(sliderscale::maxFreqText(m_state.Fs));
    }
    for (ToneText field : {ToneText::fEdit, ToneText::fInit, ToneText::fFinal}) {
        if (static_cast<long double>(IntlStrToFloat(m_fields.text(field))) > half)
            m_fields.setText(field, std::to_string(half));
    }
    m_logic.fEditExit();
}

void OutputController::cboSoundQualityChange() {
    m_out.setSampleEncoding(resolutionEncoding(m_view.soundQualityIndex()));
}

void OutputController::applyOutputSettingsAtCreation() {
    cboSoundQualityChange();
    m_state.Fs = FsFromBandwidth(m_fields.bandwidthText());
}

} // namespace tovin
