#pragma once

#include "AudioOut.h"
#include "GeneratorView.h"
#include "OutputController.h"
#include "ScreenSaverInhibition.h"
#include "ScriptOutput.h"

#include "EngineState.h"
#include "ToneFields.h"
#include "ToneLogic.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovin {

class FrequencySliderDisplay;
class MemoryToneFields;
class PlaybackTap;

// Everything behind the main window that is not a widget: the engine state, the tone-field
// handlers, the output and its switching, wired together once, here, against the view it is given.
// The window and the headless generator each own one and reach it only through the operations
// below, each named for what happens; the parts stay inside.
class GeneratorCore : public ScriptOutput, private ToneContext {
public:
    // `devices`: the ALSA names of the devices listed at start-up (WaveDevice k opens the k-th).
    // `screenSaverBus` keeps the screen saver off while a tone plays (none: it is left alone).
    GeneratorCore(ToneFields& fields, GeneratorView& view, std::unique_ptr<AudioBackend> backend,
                  std::vector<std::string> devices = {}, ScreenSaverBus* screenSaverBus = nullptr);
    ~GeneratorCore() override;

    // In-memory tone fields run their handlers here, as the window's controls do.
    void bindFields(MemoryToneFields& fields);

    // --- Switching ---
    // ON/OFF, F5 or a script's tone line: on with the fields' tone, or off when it plays.
    void switchOnOrOff() override;
    // Stops the output at once (no flash follows).
    void stop() override;
    // The script dialog's buttons: Next stops the output and lets a waiting script go on; Cancel
    // does the same and hides the dialog, which ends the script.
    void scriptNext();
    void scriptCancel();
    // Whether a tone switched on has not yet ended; a delay line sets it for its steps.
    bool signalRunning() const override;
    void setSignalRunning(bool running) override;
    // Whether the output is open and playing.
    bool playing() const;
    // The option "gapless scripts" (GaplessScripts): a script's lines as one stream on the open
    // device. The stream a script player queues into while it is on; none while it is off.
    void setGaplessScripts(bool on);
    bool gaplessScripts() const;
    ScriptStream* scriptStream() override;
    // The seed the noises of the following tones draw from in place of the clean-signal options'
    // (--seed): the window's, from the clock (each tone and ear its own noise).
    void setNoiseSeed(std::uint64_t seed);

    // --- Output settings ---
    // At creation: the resolution, then the sample rate from the bandwidth list; no recompute.
    void applyOutputSettingsAtCreation();
    // A bandwidth chosen in FSList (also the slider window's creation): the sample rate, the slider's
    // scale, frequencies above the new limit, the recompute.
    void bandwidthChosen();
    // A resolution chosen in cboSoundQuality.
    void resolutionChosen();
    // The device to open: WaveDevice's item less one (-1: the system's default).
    void deviceChosen(int device);
    std::int32_t sampleRate() const;

    // --- Tone fields ---
    // A field's text changed, a box was clicked, the fields were left (the recompute), the level
    // was left, the page is changing: the handlers, with conversion errors shown by the view.
    void toneTextChanged(ToneText field);
    void toneBoxClicked(ToneCheck box);
    void toneFieldsLeft();
    void amplitudeLeft();
    void pageChanging();
    // What the highest level depends on has changed (the wave form, the offset, a frequency, a
    // calibration): with a ceiling set, the level handler runs again and lowers a level above it.
    void levelLimitChanged();
    // The one boundary for conversion errors of the core's handlers: `handler` runs, and a
    // conversion error it throws is shown by the view instead of escaping.
    void guarded(const std::function<void()>& handler);

    // --- Around the output ---
    // The screen-saver option's check mark (kept off while a tone plays and it is checked).
    void setScreenSaverOptionChecked(bool checked);
    // Who hears each buffer as it begins to sound (the signal view); none: nobody.
    void setPlaybackTap(PlaybackTap* tap);
    // The frequency slider window, given once it exists (none: nothing is shown on it). The core
    // sets its position, its highest position and its upper bound's text.
    void attachSlider(FrequencySliderDisplay* slider);

    // --- Looking inside (views, tests and benchmarks read; nothing here changes anything) ---
    const EngineState& engineState() const { return m_state; }
    const AudioOut& output() const { return m_audioOut; }
    // Noise samples limited to full scale (so that none wraps around) since the core was made.
    std::int64_t limitedSamples() const;
    // Tests and benchmarks that count or time the fills: `wrapper` gets the real fill to call.
    using FillWrapper =
        std::function<bool(const AudioOut::FillHandler& fill, std::uint8_t* buffer, int& size)>;
    void wrapFill(FillWrapper wrapper);

private:
    friend struct GeneratorCoreInside; // the core's own tests

    // ToneContext: the output's device, state and stop; the rest is the view's.
    void setWaveDevice(int device) override;
    bool outputActive() const override;
    void stopsignal() override;
    bool freqSliderChecked() const override;
    void setSliderPosition(int position) override;
    void showError(const std::string& message) override;
    void frequenciesChecked(std::int32_t fs) override;
    std::optional<std::int32_t> highestLevel() const override { return m_view.highestLevel(); }

    AudioOut::FillHandler fillHandler();

    GeneratorView& m_view;
    EngineState m_state;
    ToneLogic m_logic;
    AudioOut m_audioOut;
    OutputController m_output;
    // Held while the output is active and DisableScreensaver is checked; the window reports the option.
    ScreenSaverInhibition m_screenSaver;
};

} // namespace tovin
