// engine_bench: throughput of the fill handler, in samples per second and as a multiple of real time
// at 96000 samples per second; the same for the straightforward fill it is held to.
#include "BenchTone.h"
#include "SampleSynth.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace tovin;

// The first three double as wave form indices through the cast in fillBuffers, so their order must
// stay that of WaveForm's 0 to 2. LogSweepPulsed never reaches that cast.
enum class Tone { Sine, Square, Triangle, LogSweepPulsed };

void fillBuffers(benchmark::State& bench, Tone tone, int bits, bool straightforward = false) {
    BenchTone rig;
    auto& [state, fields, context, logic] = rig;
    if (tone == Tone::LogSweepPulsed) {
        fields.setActivePage(TonePage::Sweep);
        fields.setText(ToneText::fInit, "20");
        fields.setText(ToneText::fFinal, "20000");
        fields.setText(ToneText::Pulses, "13");
        fields.setText(ToneText::DutyCycle, "70");
    } else {
        fields.setWaveFormIndex(static_cast<int>(tone));
    }
    // The texts reach the engine state through this recompute; the position is then reset so that
    // timing begins at the tone's first sample.
    logic.fEditExit();
    state.Phase = 0.0;
    state.SampleCount = 0;

    std::vector<std::uint8_t> buffer(16384); // the default buffer size
    // One channel: 16384 bytes hold 8192 samples at 16 bits and 16384 at 8.
    const int samplesPerBuffer = static_cast<int>(buffer.size()) * 8 / bits;
    for (auto _ : bench) {
        // Set anew for each pass, since the fill takes the size as a variable it can change.
        int size = static_cast<int>(buffer.size());
        if (straightforward)
            benchmark::DoNotOptimize(fillBufferReference(
                state, readLiveInputs(fields, *encodingWithBits(bits)), buffer.data(), size));
        else
            benchmark::DoNotOptimize(
                AudioOut1FillBuffer(state, fields, *encodingWithBits(bits), buffer.data(), size));
        benchmark::ClobberMemory();
    }
    const double samples = static_cast<double>(bench.iterations()) * samplesPerBuffer;
    bench.SetItemsProcessed(static_cast<std::int64_t>(samples));
    // samples / 96000 is seconds of sound, and kIsRate divides that by the measured time. For
    // example, 1000 passes of 8192 samples are about 85.3 s of sound; done in 0.5 s they show
    // about 171. The constant must match the rate BenchTone sets.
    bench.counters["x_realtime_96k"] = benchmark::Counter(samples / 96000.0, benchmark::Counter::kIsRate);
}

void BM_Sine(benchmark::State& s) {
    fillBuffers(s, Tone::Sine, static_cast<int>(s.range(0)));
}
void BM_Square(benchmark::State& s) {
    fillBuffers(s, Tone::Square, static_cast<int>(s.range(0)));
}
void BM_Triangle(benchmark::State& s) {
    fillBuffers(s, Tone::Triangle, static_cast<int>(s.range(0)));
}
void BM_LogSweepPulsed(benchmark::State& s) {
    fillBuffers(s, Tone::LogSweepPulsed, static_cast<int>(s.range(0)));
}

void BM_StraightforwardSine(benchmark::State& s) {
    fillBuffers(s, Tone::Sine, static_cast<int>(s.range(0)), true);
}
void BM_StraightforwardTriangle(benchmark::State& s) {
    fillBuffers(s, Tone::Triangle, static_cast<int>(s.range(0)), true);
}

// Each Arg arrives as range(0) and must be a width encodingWithBits knows, because its result is
// dereferenced unchecked.
BENCHMARK(BM_Sine)->ArgName("bits")->Arg(16)->Arg(8);
BENCHMARK(BM_Square)->ArgName("bits")->Arg(16)->Arg(8);
BENCHMARK(BM_Triangle)->ArgName("bits")->Arg(16)->Arg(8);
BENCHMARK(BM_LogSweepPulsed)->ArgName("bits")->Arg(16)->Arg(8);
// Compare these with the 16-bit rows of BM_Sine and BM_Triangle, which play the same tones.
BENCHMARK(BM_StraightforwardSine)->ArgName("bits")->Arg(16);
BENCHMARK(BM_StraightforwardTriangle)->ArgName("bits")->Arg(16);

} // namespace

BENCHMARK_MAIN();
