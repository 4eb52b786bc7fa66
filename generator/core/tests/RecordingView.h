#pragma once

#include "EventLoop.h"
#include "FrequencySliderLogic.h"
#include "GeneratorView.h"

#include <string>
#include <vector>

namespace tovin::test {

// A headless view that records what the core did to it, in order; attached as the slider window
// too, it records what the core set there.
class RecordingView : public GeneratorView, public FrequencySliderDisplay {
public:
    std::string buffers = "4";
    std::string bufferSize = "16384";
    int quality = 1; // "16 bit"
    bool flashOption = false;

    bool settingsEnabled = true;
    bool ledRunning = false;
    std::vector<std::string> messages;
    int scriptDialogHides = 0;
    int flashes = 0;
    int sliderMaximum = -1;
    std::string maxFreqText;
    bool sliderShown = false;
    std::vector<int> sliderPositions;
    std::vector<std::string> errors;
    std::vector<std::string> log;

    std::string buffersText() const override { return buffers; }
    std::string bufferSizeText() const override { return bufferSize; }
    int soundQualityIndex() const override { return quality; }

    void setOutputSettingsEnabled(bool enabled) override {
        settingsEnabled = enabled;
        log.push_back(enabled ? "enable" : "disable");
    }
    void setLedRunning(bool running) override {
        ledRunning = running;
        log.push_back(running ? "lime" : "red");
    }
    // Modal like the real box: the event loop runs until it is dismissed.
    void showMessage(const std::string& text) override {
        messages.push_back(text);
        log.push_back("message");
        drainEvents();
    }
    void showError(const std::string& text) override {
        errors.push_back(text);
        log.push_back("error");
    }
    void endScript() override {
        ++scriptDialogHides;
        log.push_back("hideScript");
    }
    bool flashWhenFinished() const override { return flashOption; }
    void runFlash() override {
        ++flashes;
        log.push_back("flash");
    }
    bool freqSliderChecked() const override { return sliderShown; }
    // FrequencySliderDisplay, once attached to the core.
    void setSliderPosition(int position) override { sliderPositions.push_back(position); }
    void setHighest(int position) override { sliderMaximum = position; }
    void setMaxFreqText(const std::string& text) override { maxFreqText = text; }
};

} // namespace tovin::test
