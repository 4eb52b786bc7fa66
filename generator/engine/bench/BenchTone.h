#pragma once

#include "EngineState.h"
#include "MemoryToneFields.h"
#include "ToneLogic.h"

#include <string>

namespace tovin {

// A tone with nothing around it, for the benchmarks: the engine state, tone fields in memory and
// their handlers, set to 96000 samples/s. A benchmark sets the fields, then runs logic.fEditExit().
struct BenchTone {
    // No output and no window: the recompute only derives the engine state.
    struct NoContext : ToneContext {
        void setWaveDevice(int) override {}
        bool outputActive() const override { return false; }
        void stopsignal() override {}
        bool freqSliderChecked() const override { return false; }
        void setSliderPosition(int) override {}
        void showError(const std::string&) override {}
    };

    EngineState state;
    MemoryToneFields fields;
    NoContext context;
    ToneLogic logic{state, fields, context};

    BenchTone() {
        fields.bind(&logic);
        fields.setBandwidthText("48000");
    }
    BenchTone(const BenchTone&) = delete;
    BenchTone& operator=(const BenchTone&) = delete;
};

} // namespace tovin
