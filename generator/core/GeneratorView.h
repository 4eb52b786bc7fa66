#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovin {

// What the core needs of the window around it: the output-settings lists, the lamp, the message
// boxes, the end of a running script, the flash and whether the frequency slider is shown (the
// slider window itself is given to the core as a FrequencySliderDisplay). Handed to GeneratorCore when it is
// built; the main window implements it, and so do the headless generator and the tests.
class GeneratorView {
public:
    virtual ~GeneratorView() = default;

    virtual std::string buffersText() const = 0;    // Buffers
    virtual std::string bufferSizeText() const = 0; // BufferSizeEdit
    virtual int soundQualityIndex() const = 0;      // cboSoundQuality (-1 when none)

    // FSList, Buffers, BufferSizeEdit, WaveDevice and cboSoundQuality together.
    virtual void setOutputSettingsEnabled(bool enabled) = 0;
    virtual void setLedRunning(bool running) = 0; // lime while running, red otherwise

    // Modal message box with OK; returns when it is dismissed.
    virtual void showMessage(const std::string& text) = 0;
    // The platform's error box for a conversion error that ended an event handler.
    virtual void showError(const std::string& text) = 0;

    // A running script ends (Cancel, or the sound card failed): the window hides the script's
    // progress dialog, which the script player takes as the end of the run.
    virtual void endScript() = 0;
    virtual bool flashWhenFinished() const = 0; // Flashscreenwhenfinished1 checked
    virtual void runFlash() = 0;                // btnFlashClick; returns when the flash is over

    // Whether the frequency slider window is shown (menu item FreqSlider1).
    virtual bool freqSliderChecked() const = 0;

    // Every recompute, before it tests the frequency fields at the sample rate `fs` (see
    // FrequencyLimits.h): a window marks the fields it will reject, a headless run notes them.
    virtual void frequenciesChecked(std::int32_t fs) { (void)fs; }

    // The highest level the level field lets through, for the tone the fields hold now (a
    // calibration's ceiling); none: up to 100, as ever.
    virtual std::optional<std::int32_t> highestLevel() const { return std::nullopt; }
};

} // namespace tovin
