#pragma once

#include "EngineState.h"
#include "ToneFields.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tovin {

// The sample rate of a bandwidth text: Round(2 x bandwidth); throws ConversionError when unreadable.
std::int32_t FsFromBandwidth(const std::string& bandwidthText);

// What the tone-field handlers reach beyond the tone fields: the output and the window around
// them. Handed to ToneLogic when it is built; the core implements it.
class ToneContext {
public:
    virtual ~ToneContext() = default;

    virtual void setWaveDevice(int device) = 0; // output's WaveDevice (recompute step 4)
    virtual bool outputActive() const = 0;      // AudioOut1.Active
    virtual void stopsignal() = 0;              // stop the output at once
    virtual bool freqSliderChecked() const = 0; // menu item FreqSlider1
    virtual void setSliderPosition(int position) = 0;
    virtual void showError(const std::string& message) = 0; // modal platform error box
    // The recompute is about to test the three frequency fields at this sample rate.
    virtual void frequenciesChecked(std::int32_t fs) { (void)fs; }
    // The highest level the level field lets through (a calibration's ceiling); none: 100.
    virtual std::optional<std::int32_t> highestLevel() const { return std::nullopt; }
};

// The tone-field handlers of the main window: the recompute fEditExit and the small guards
// around single fields. They work on a ToneFields view so that the window, the tests and the
// offline renderer run the same code.
class ToneLogic {
public:
    ToneLogic(EngineState& state, ToneFields& fields, ToneContext& context);

    // The handlers. They may throw ConversionError exactly where the platform would report one;
    // callers that are event boundaries use the dispatchers below.
    void fEditExit();
    void fEditChange();
    void fInitChange();
    void fFinalChange();
    void AmplitudeChange();
    void AmplitudeExit();
    void PulsedOnClick();
    bool SignalTypeChanging(); // always allows the change

    // Event boundaries: run the handler bound to a field's text change or a box's click, and show a
    // conversion error through ToneContext::showError instead of letting it escape the event.
    void textChanged(ToneText field);
    void clicked(ToneCheck box);
    // Any handler run as an event: errors are shown, never thrown.
    void runGuarded(const std::function<void()>& handler);

    EngineState& state() { return m_state; }
    ToneFields& fields() { return m_fields; }

private:
    EngineState& m_state;
    ToneFields& m_fields;
    ToneContext& m_context;
};

} // namespace tovin
