#include "GeneratorCore.h"

namespace tovin {

GeneratorCore::GeneratorCore(ToneFields& fields, GeneratorView& view, std::unique_ptr<AudioBackend> backend,
                             std::vector<std::string> devices, ScreenSaverBus* screenSaverBus)
    : logic(state, fields, *this), audioOut(std::move(backend), std::move(devices)),
      output(state, fields, logic, audioOut, view),
      screenSaver(screenSaverBus, "Tovin Generator", "Ton wird abgespielt"), m_view(view) {
    audioOut.OnFillBuffer = [this](std::uint8_t* buffer, int& size) {
        return output.AudioOut1FillBuffer(buffer, size);
    };
    audioOut.OnStart = [this] {
        output.AudioOut1Start();
        screenSaver.setOutputActive(audioOut.Active());
    };
    audioOut.OnSoundQueued = [this] { output.soundQueued(); };
    // The output is no longer active when its stop arrives: released before the finish flash.
    audioOut.OnStop = [this] {
        screenSaver.setOutputActive(false);
        output.AudioOut1Stop();
    };
}

GeneratorCore::~GeneratorCore() {
    // The notifications of a last stop must not reach a view that is going away.
    audioOut.OnStart = nullptr;
    audioOut.OnStop = nullptr;
    audioOut.OnSoundQueued = nullptr;
    audioOut.StopAtOnce();
}

void GeneratorCore::setWaveDevice(int device) {
    audioOut.setWaveDevice(device);
}

bool GeneratorCore::outputActive() const {
    // A held stream plays a line that is over for the fields: the next line's values never cut it.
    return audioOut.Active() && !audioOut.isHeld();
}

void GeneratorCore::stopsignal() {
    output.stopsignal();
}

bool GeneratorCore::freqSliderChecked() const {
    return m_view.freqSliderChecked();
}

void GeneratorCore::setSliderPosition(int position) {
    m_view.setSliderPosition(position);
}

void GeneratorCore::showError(const std::string& message) {
    m_view.showError(message);
}

void GeneratorCore::frequenciesChecked(std::int32_t fs) {
    m_view.frequenciesChecked(fs);
}

} // namespace tovin
