#pragma once

#include "EngineState.h"
#include "ToneFields.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tovin {

// The sample rate of a bandwidth text: Round(2 x bandwidth); throws ConversionError when unreadable.
std::int32_t FsFromBandwidth(const std::string& bandwidthText);

// The tone-field handlers of the main window: the recompute fEditExit and the small guards
// around single fields. They work on a ToneFields view so that the window, the tests and the
// offline renderer run the same code.
class ToneLogic {
public:
    // What the handlers reach beyond the tone fields.
    struct Hooks {
        std::function<void(int device)> setWaveDevice; // output's WaveDevice (step 4)
        std::function<bool()> outputActive;            // AudioOut1.Active
        std::function<void()> stopsignal;              // stop the output at once
        std::function<bool()> freqSliderChecked;       // menu item FreqSlider1
        std::function<void(int position)> setSliderPosition;
        std::function<void(const std::string& message)> showError; // modal platform error box
    };

    ToneLogic(EngineState& state, ToneFields& fields, Hooks hooks = {});

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    Hooks& hooks() { return m_hooks; }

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
    void SweepMouseDown() {}

    // Event boundaries: run the handler bound to a field's text change or a box's click, and show a
    // conversion error through Hooks::showError instead of letting it escape the event.
    void textChanged(ToneText field);
    void clicked(ToneCheck box);
    // Any handler run as an event: errors are shown, never thrown.
    void runGuarded(const std::function<void()>& handler);

    EngineState& state() { return m_state; }
    ToneFields& fields() { return m_fields; }

private:
    EngineState& m_state;
    ToneFields& m_fields;
    Hooks m_hooks;
};

} // namespace tovin
