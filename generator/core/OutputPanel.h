#pragma once

#include <string>

namespace tovin {

// The window's side of output switching: the output-settings lists, the lamp, the message box,
// the script dialog, the flash and the frequency slider. The main window implements it; the
// offline renderer and the tests have headless versions.
class OutputPanel {
public:
    virtual ~OutputPanel() = default;

    virtual std::string buffersText() const = 0;    // Buffers
    virtual std::string bufferSizeText() const = 0; // BufferSizeEdit
    virtual int soundQualityIndex() const = 0;      // cboSoundQuality (-1 when none)

    // FSList, Buffers, BufferSizeEdit, WaveDevice and cboSoundQuality together.
    virtual void setOutputSettingsEnabled(bool enabled) = 0;
    virtual void setLedRunning(bool running) = 0; // lime while running, red otherwise

    // Modal message box with OK; returns when it is dismissed.
    virtual void showMessage(const std::string& text) = 0;

    virtual void hideScriptDialog() = 0;
    virtual bool flashWhenFinished() const = 0; // Flashscreenwhenfinished1 checked
    virtual void runFlash() = 0;                // btnFlashClick; returns when the flash is over

    // Frequency slider window (may not exist yet: then these do nothing).
    virtual void setSliderMaximum(int position) = 0;
    virtual void setMaxFreqText(const std::string& text) = 0;
};

} // namespace tovin
