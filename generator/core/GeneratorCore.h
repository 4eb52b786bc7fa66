#pragma once

#include "AudioOut.h"
#include "GeneratorView.h"
#include "OutputController.h"
#include "ScreenSaverInhibition.h"

#include "EngineState.h"
#include "ToneFields.h"
#include "ToneLogic.h"

#include <memory>
#include <string>
#include <vector>

namespace tovin {

// Everything behind the main window that is not a widget: the engine state, the tone-field
// handlers, the output and its switching, wired together once, here, against the view it is given.
// The window and the headless generator each own one.
class GeneratorCore : private ToneContext {
public:
    // `devices`: the ALSA names of the devices listed at start-up (WaveDevice k opens the k-th).
    // `screenSaverBus` keeps the screen saver off while a tone plays (none: it is left alone).
    GeneratorCore(ToneFields& fields, GeneratorView& view, std::unique_ptr<AudioBackend> backend,
                  std::vector<std::string> devices = {}, ScreenSaverBus* screenSaverBus = nullptr);
    ~GeneratorCore() override;

    EngineState state;
    ToneLogic logic;
    AudioOut audioOut;
    OutputController output;
    // Held while the output is active and DisableScreensaver is checked; the window reports the option.
    ScreenSaverInhibition screenSaver;

private:
    // ToneContext: the output's device, state and stop; the rest is the view's.
    void setWaveDevice(int device) override;
    bool outputActive() const override;
    void stopsignal() override;
    bool freqSliderChecked() const override;
    void setSliderPosition(int position) override;
    void showError(const std::string& message) override;
    void frequenciesChecked(std::int32_t fs) override;

    GeneratorView& m_view;
};

} // namespace tovin
