#pragma once

#include <string>

namespace tovin {

struct TfrmGeneratorUi;

// The main window's output controls as output switching sees them: the output-settings lists, the
// lamp and the two menu items it reads.
class WindowOutputPanel {
public:
    explicit WindowOutputPanel(TfrmGeneratorUi& ui) : m_ui(ui) {}

    std::string buffersText() const;
    std::string bufferSizeText() const;
    int soundQualityIndex() const;
    // FSList, Buffers, BufferSizeEdit, WaveDevice and cboSoundQuality together.
    void setOutputSettingsEnabled(bool enabled);
    void setLedRunning(bool running); // lime while running, red otherwise
    bool flashWhenFinished() const;   // Flashscreenwhenfinished1
    bool freqSliderChecked() const;   // FreqSlider1

private:
    TfrmGeneratorUi& m_ui;
};

} // namespace tovin
