#pragma once

#include "AudioOut.h"
#include "GeneratorView.h"
#include "ScriptStream.h"

#include "EngineState.h"
#include "StereoFill.h"
#include "ToneFields.h"
#include "ToneLogic.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tovin {

class FrequencySliderDisplay;

// Switches the output on and off and handles its notifications; the window binds OnButton, F5,
// FSList and cboSoundQuality to it. With gapless scripts on, it is also a script's stream.
class OutputController : private ScriptStream {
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

    // The option "gapless scripts" (GaplessScripts); off by default.
    void setGaplessScripts(bool on) { m_gapless = on; }
    bool gaplessScripts() const { return m_gapless; }
    // The stream a script run plays into: none while the option is off.
    ScriptStream* scriptStream() { return m_gapless ? this : nullptr; }
    // AudioOut's OnSoundQueued: a held stream has queued all of a line's sound.
    void soundQueued();

    // The noises' seed in place of the fields' (--seed): the window's, from the clock. Each tone
    // switched on draws from the seed and its own number since the start, each ear its own.
    void setNoiseSeed(std::uint64_t seed) {
        m_noiseSeed = seed;
        m_tones = 0;
    }
    // Noise samples limited to full scale, in both ears, since the generator started.
    std::int64_t limitedSamples() const { return m_state.limitedSamples + m_stereo.right().limitedSamples; }

    // The slider window once it exists (none: what would go to it is dropped, as during the main
    // window's creation).
    void attachSlider(FrequencySliderDisplay* slider) { m_slider = slider; }
    FrequencySliderDisplay* slider() const { return m_slider; }

private:
    void switchOn();
    void soundcardFailed();
    // ScriptStream
    void beginRun() override;
    void endRun() override;
    bool held() const override;
    bool soundOpen() const override;
    void playSilence(std::int64_t samples) override;
    std::int32_t streamRate() const override;
    void endSound() override;
    int markNextSound() override;
    int soundingMark() const override;
    // A tone or sweep line of a gapless run while the device is open.
    void nextLineOnOpenDevice();
    // The noise seed of the next tone.
    NoiseSeed nextNoiseSeed() {
        return NoiseSeed{m_noiseSeed.value_or(m_fields.signalOptions().seed), m_tones++, 0};
    }
    bool fillSilence(std::uint8_t* buffer, int& size);

    EngineState& m_state;
    ToneFields& m_fields;
    ToneLogic& m_logic;
    AudioOut& m_out;
    GeneratorView& m_view;
    FrequencySliderDisplay* m_slider = nullptr;
    bool m_signalRunning = false;
    bool m_switchedOffByUser = false; // the next stop must not flash
    StereoVoice m_stereo;             // the per-ear options of the playback, set at switch-on
    bool m_gapless = false;
    bool m_inRun = false;                     // a gapless run is playing
    bool m_restartPending = false;            // the device closes for new output settings, then opens again
    bool m_flashDue = false;                  // a line's sound ended during the run
    std::int64_t m_silenceLeft = -1;          // samples of a delay line still to fill (-1: a tone plays)
    std::optional<std::uint64_t> m_noiseSeed; // none: the fields' seed
    std::uint64_t m_tones = 0;                // tones switched on since the seed was set
};

} // namespace tovin
