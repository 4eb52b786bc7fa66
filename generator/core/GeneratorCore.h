#pragma once

#include "AudioOut.h"
#include "OutputController.h"
#include "OutputPanel.h"

#include "EngineState.h"
#include "ToneFields.h"
#include "ToneLogic.h"

#include <memory>

namespace tovin {

// Everything behind the main window that is not a widget: the engine state, the tone-field
// handlers, the output and its switching, wired together. The window and the offline renderer
// each own one.
class GeneratorCore {
public:
    GeneratorCore(ToneFields& fields, OutputPanel& panel, std::unique_ptr<AudioBackend> backend);

    EngineState state;
    ToneLogic logic;
    AudioOut audioOut;
    OutputController output;
};

} // namespace tovin
