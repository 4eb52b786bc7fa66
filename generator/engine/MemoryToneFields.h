#pragma once

#include "ToneFields.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tovin {

class ToneLogic;

// The tone fields held in memory, with the window's design defaults and its firing rules.
// Used by the tests and by the offline renderer, which has no window.
class MemoryToneFields : public ToneFields {
public:
    MemoryToneFields();

    // Binds the handlers as the window does (text changes and clicks go to `logic`).
    void bind(ToneLogic* logic) { m_logic = logic; }

    std::string text(ToneText field) const override;
    void setText(ToneText field, const std::string& text) override;
    bool isChecked(ToneCheck box) const override;
    void setChecked(ToneCheck box, bool checked) override;
    TonePage activePage() const override { return m_page; }
    void setActivePage(TonePage page) override { m_page = page; }
    int waveFormIndex() const override { return m_waveForm; }
    int waveDeviceIndex() const override { return m_waveDevice; }
    std::string bandwidthText() const override { return m_bandwidth; }
    void setPulseControlsEnabled(bool enabled) override { m_pulseEnabled = enabled; }
    void setSweepControlsEnabled(bool enabled) override { m_sweepEnabled = enabled; }

    // Choices made by code: no handler runs.
    void setWaveFormIndex(int index) { m_waveForm = index; }
    void setWaveDeviceIndex(int index) { m_waveDevice = index; }
    void setBandwidthText(const std::string& text) { m_bandwidth = text; }
    void setSignalOptions(const SignalOptions& options) override { m_signal = options; }
    SignalOptions signalOptions() const override { return m_signal; }
    void setStereoOptions(const StereoOptions& options) override { m_stereo = options; }
    StereoOptions stereoOptions() const override { return m_stereo; }

    bool pulseControlsEnabled() const { return m_pulseEnabled; }
    bool sweepControlsEnabled() const { return m_sweepEnabled; }

private:
    ToneLogic* m_logic = nullptr;
    std::array<std::string, 7> m_texts;
    std::array<bool, 4> m_checks{};
    TonePage m_page = TonePage::Constant;
    int m_waveForm = 0;
    int m_waveDevice = 0;
    std::string m_bandwidth = "11025";
    bool m_pulseEnabled = false;
    bool m_sweepEnabled = true;
    SignalOptions m_signal;
    StereoOptions m_stereo;
};

} // namespace tovin
