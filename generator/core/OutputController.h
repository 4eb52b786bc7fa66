#pragma once

#include "AudioOut.h"
#include "GeneratorView.h"

#include "EngineState.h"
#include "StereoFill.h"
#include "ToneFields.h"
#include "ToneLogic.h"

#include <cstdint>
#include <string>

namespace tovin {

// Switches the output on and off and handles its notifications; the window binds OnButton, F5,
// FSList and cboSoundQuality to it.
class OutputController {
public:
    OutputController(EngineState& state, ToneFields& fields, ToneLogic& logic, AudioOut& out,
                     GeneratorView& view);

    void OnButtonClick();
    void stopsignal();
    void AudioOut1Start();
    void AudioOut1Stop();
    bool AudioOut1FillBuffer(std::uint8_t* buffer, int& size);
    void FSListChange();
    void cboSoundQualityChange();
    // Creation step 10: resolution, then Fs from the bandwidth list; no recompute.
    void applyOutputSettingsAtCreation();

    // The script dialog's buttons: Next stops the output and lets a waiting script go on; Cancel
    // does the same and hides the dialog, which ends the script.
    void scriptNext();
    void scriptCancel();

    bool SignalRunning() const { return m_signalRunning; }
    void setSignalRunning(bool running) { m_signalRunning = running; }

private:
    void soundcardFailed();

    EngineState& m_state;
    ToneFields& m_fields;
    ToneLogic& m_logic;
    AudioOut& m_out;
    GeneratorView& m_view;
    bool m_signalRunning = false;
    bool m_switchedOffByUser = false; // the next stop must not flash
    StereoVoice m_stereo;             // the per-ear options of the playback, set at switch-on
};

} // namespace tovin
