#pragma once

#include "EngineState.h"
#include "MemoryToneFields.h"
#include "NumberReaders.h"
#include "ToneLogic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovin::test {

// A context that records what reached the outside of the handlers.
struct RecordingContext : ToneContext {
    void setWaveDevice(int device) override { devices.push_back(device); }
    bool outputActive() const override { return active; }
    void stopsignal() override { ++stops; }
    bool freqSliderChecked() const override { return sliderShown; }
    void setSliderPosition(int position) override { sliderPositions.push_back(position); }
    void showError(const std::string& message) override { errors.push_back(message); }
    void frequenciesChecked(std::int32_t fs) override { checkedRates.push_back(fs); }

    bool active = false;
    bool sliderShown = false;
    int stops = 0;
    std::vector<int> devices;
    std::vector<int> sliderPositions;
    std::vector<std::string> errors;
    std::vector<std::int32_t> checkedRates;
};

// The engine as the window wires it: state, in-memory tone fields bound to the handlers, and a
// context that records what reached the outside.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : logic(state, fields, context) { fields.bind(&logic); }

    // Runs the recompute as the window does on leaving a field.
    void recompute() {
        logic.runGuarded([this] { logic.fEditExit(); });
    }

    EngineState state;
    MemoryToneFields fields;
    RecordingContext context;
    ToneLogic logic;

    bool& outputActive = context.active;
    bool& sliderShown = context.sliderShown;
    int& stops = context.stops;
    std::vector<int>& devices = context.devices;
    std::vector<int>& sliderPositions = context.sliderPositions;
    std::vector<std::string>& errors = context.errors;
    std::vector<std::int32_t>& checkedRates = context.checkedRates;
};

} // namespace tovin::test
