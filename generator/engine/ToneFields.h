#pragma once

#include "SignalOptions.h"
#include "StereoOptions.h"

#include <string>

namespace tovin {

// The tone fields of the main window, as the engine sees them. The window binds its controls to
// this view; tests and the offline renderer use an in-memory model with the same firing rules:
//  - setText fires the field's text-changed handler (as the edit control does),
//  - setChecked fires the box's click handler only when the mark changes,
//  - choosing a page or a list item by code runs no handler.
// Texts are UTF-8.
enum class ToneText { fEdit, fInit, fFinal, Duration, Amplitude, Pulses, DutyCycle };
enum class ToneCheck { PulsedOn, chkLoop, chkPositiveOffset, Logarithmic };
enum class TonePage { Constant = 0, Sweep = 1 };

// The fields' design values: what the window shows before anything is restored, and what the
// in-memory fields start with.
constexpr const char* designText(ToneText field) {
    switch (field) {
    case ToneText::fEdit:
        return "1000";
    case ToneText::fInit:
        return "100";
    case ToneText::fFinal:
        return "10000";
    case ToneText::Duration:
        return "3";
    case ToneText::Amplitude:
        return "100";
    case ToneText::Pulses:
        return "0";
    case ToneText::DutyCycle:
        return "50";
    }
    return "";
}

constexpr bool designChecked(ToneCheck box) {
    return box == ToneCheck::chkLoop || box == ToneCheck::Logarithmic;
}

class ToneFields {
public:
    virtual ~ToneFields() = default;

    virtual std::string text(ToneText field) const = 0;
    virtual void setText(ToneText field, const std::string& text) = 0;

    virtual bool isChecked(ToneCheck box) const = 0;
    virtual void setChecked(ToneCheck box, bool checked) = 0;

    virtual TonePage activePage() const = 0;
    virtual void setActivePage(TonePage page) = 0;

    // Selected item of WaveForm (-1 when none) and of WaveDevice.
    virtual int waveFormIndex() const = 0;
    virtual int waveDeviceIndex() const = 0;
    // Text of the selected FSList item; empty when nothing is selected.
    virtual std::string bandwidthText() const = 0;

    // Pulses, DutyCycle and their two up-downs.
    virtual void setPulseControlsEnabled(bool enabled) = 0;
    // fInit, fFinal and Logarithmic.
    virtual void setSweepControlsEnabled(bool enabled) = 0;

    // The clean-signal options the fill applies; all off unless a holder of the fields sets them.
    virtual SignalOptions signalOptions() const { return {}; }
    // Sets them (the stored settings at start, the window's sound options dialog); no handler runs.
    virtual void setSignalOptions(const SignalOptions& options) { (void)options; }
    // The per-ear options the output opens with; off (mono) unless a holder of the fields sets them.
    virtual StereoOptions stereoOptions() const { return {}; }
    // Kept by the holder for the next switch-on (the stored settings and the options dialog set it);
    // no handler runs. A holder without per-ear output ignores it.
    virtual void setStereoOptions(const StereoOptions& options) { (void)options; }
};

} // namespace tovin
