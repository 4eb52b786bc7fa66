#include "GeneratorCore.h"

namespace tovin {

GeneratorCore::GeneratorCore(ToneFields& fields, OutputPanel& panel, std::unique_ptr<AudioBackend> backend)
    : logic(state, fields), audioOut(std::move(backend)), output(state, fields, logic, audioOut, panel) {
    ToneLogic::Hooks& hooks = logic.hooks();
    hooks.setWaveDevice = [this](int device) { audioOut.setWaveDevice(device); };
    hooks.outputActive = [this] { return audioOut.Active(); };
    hooks.stopsignal = [this] { output.stopsignal(); };

    audioOut.OnFillBuffer = [this](std::uint8_t* buffer, int& size) {
        return output.AudioOut1FillBuffer(buffer, size);
    };
    audioOut.OnStart = [this] { output.AudioOut1Start(); };
    audioOut.OnStop = [this] { output.AudioOut1Stop(); };
}

} // namespace tovin
