#pragma once

#include "EngineState.h"
#include "MemoryToneFields.h"
#include "NumberReaders.h"
#include "ToneLogic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovin::test {

// The engine as the window wires it: state, in-memory tone fields bound to the handlers, and hooks
// that record what reached the outside.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : logic(state, fields) {
        fields.bind(&logic);
        logic.setHooks({
            .setWaveDevice = [this](int device) { devices.push_back(device); },
            .outputActive = [this] { return outputActive; },
            .stopsignal = [this] { ++stops; },
            .freqSliderChecked = [this] { return sliderShown; },
            .setSliderPosition = [this](int position) { sliderPositions.push_back(position); },
            .showError = [this](const std::string& message) { errors.push_back(message); },
        });
    }

    // Runs the recompute as the window does on leaving a field.
    void recompute() {
        logic.runGuarded([this] { logic.fEditExit(); });
    }

    EngineState state;
    MemoryToneFields fields;
    ToneLogic logic;

    bool outputActive = false;
    bool sliderShown = false;
    int stops = 0;
    std::vector<int> devices;
    std::vector<int> sliderPositions;
    std::vector<std::string> errors;
};

} // namespace tovin::test
