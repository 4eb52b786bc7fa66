#pragma once

#include "OutputPanel.h"

namespace tovin {

class TfrmGenerator;

// The main window's side of output switching: the output lists, the lamp, the message box and the
// script dialog. The flash and the frequency slider windows come later; until then their calls
// do nothing.
class WindowOutputPanel : public OutputPanel {
public:
    explicit WindowOutputPanel(TfrmGenerator& window) : m_window(window) {}

    std::string buffersText() const override;
    std::string bufferSizeText() const override;
    int soundQualityIndex() const override;
    void setOutputSettingsEnabled(bool enabled) override;
    void setLedRunning(bool running) override;
    void showMessage(const std::string& text) override;
    void hideScriptDialog() override;
    bool flashWhenFinished() const override;
    void runFlash() override {}
    void setSliderMaximum(int) override {}
    void setMaxFreqText(const std::string&) override {}

private:
    TfrmGenerator& m_window;
};

} // namespace tovin
