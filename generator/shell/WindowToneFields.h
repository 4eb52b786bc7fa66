#pragma once

#include "ToneFields.h"

namespace tovin {

struct TfrmGeneratorUi;

// The main window's tone fields as the engine sees them. Writes go through the controls, so the
// window's connections fire exactly as for the user: a text set here runs the field's text-changed
// handler, a changed check mark its click handler; a page chosen here runs nothing.
class WindowToneFields : public ToneFields {
public:
    explicit WindowToneFields(TfrmGeneratorUi& ui) : m_ui(ui) {}

    std::string text(ToneText field) const override;
    void setText(ToneText field, const std::string& text) override;
    bool isChecked(ToneCheck box) const override;
    void setChecked(ToneCheck box, bool checked) override;
    TonePage activePage() const override;
    void setActivePage(TonePage page) override;
    int waveFormIndex() const override;
    int waveDeviceIndex() const override;
    std::string bandwidthText() const override;
    void setPulseControlsEnabled(bool enabled) override;
    void setSweepControlsEnabled(bool enabled) override;
    // The clean-signal options: stored settings, shown and set in the sound options dialog.
    SignalOptions signalOptions() const override { return m_signal; }
    void setSignalOptions(const SignalOptions& options) override { m_signal = options; }
    StereoOptions stereoOptions() const override { return m_stereo; }
    void setStereoOptions(const StereoOptions& options) override { m_stereo = options; }

    // True while a page is being chosen by code (the page-change handler must not run).
    bool choosingPageByCode() const { return m_choosingPage; }
    // True while a text is being set through these fields (a script line, a preset), not typed.
    bool writingByCode() const { return m_writing; }

private:
    TfrmGeneratorUi& m_ui;
    bool m_choosingPage = false;
    bool m_writing = false;
    SignalOptions m_signal;
    StereoOptions m_stereo;
};

} // namespace tovin
