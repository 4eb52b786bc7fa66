// engine_soak: a looping log sweep filled for the equivalent of many hours at 96000 samples/s, in
// one-hour chunks, checking as it goes what a long unattended run must keep: the phase a finite
// value in [0, 2 pi], the phase step within the sweep's own range, the period restarting exactly
// every period (no drift against the count of samples played) and the sound never falling silent.
// Run by hand: engine_soak [HOURS] (default 24). Prints one line per chunk; exit 1 on any fault.
#include "BenchTone.h"
#include "SampleSynth.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace tovin;

} // namespace

int main(int argc, char** argv) {
    const int hours = argc > 1 ? std::atoi(argv[1]) : 24;
    if (hours < 1) {
        std::fprintf(stderr, "usage: engine_soak [HOURS]\n");
        return 2;
    }
    BenchTone rig;
    auto& [state, fields, context, logic] = rig;
    fields.setActivePage(TonePage::Sweep);
    fields.setText(ToneText::fInit, "20");
    fields.setText(ToneText::fFinal, "20000");
    fields.setText(ToneText::Duration, "7"); // a period that does not divide the buffer size
    fields.setChecked(ToneCheck::Logarithmic, true);
    fields.setChecked(ToneCheck::chkLoop, true);
    logic.fEditExit();
    state.Phase = 0.0;
    state.SampleCount = 0;

    const int bits = 16;
    const std::int64_t fs = state.Fs;
    const std::int64_t period = state.ToneSamples;
    const double twoPi = 2.0 * std::numbers::pi;
    // The step may pass the ends by the rounding of a float ratio and of the sweep factor's steps.
    const double lowest = state.StartRatio * twoPi * (1.0 - 1e-3);
    const double highest = state.FinalRatio * twoPi * (1.0 + 1e-3);
    std::printf("looping log sweep 20-20000 Hz, period %lld samples, %lld samples/s, %d hours\n",
                static_cast<long long>(period), static_cast<long long>(fs), hours);
    if (fs != 96000 || period != 7 * fs)
        return 1;

    std::vector<std::uint8_t> buffer(16384);
    const std::int64_t perBuffer = static_cast<std::int64_t>(buffer.size()) * 8 / bits;
    const std::int64_t perHour = 3600 * fs;
    std::int64_t played = 0;
    int faults = 0;
    const auto clockStart = std::chrono::steady_clock::now();
    for (int hour = 1; hour <= hours; ++hour) {
        double minStep = 1e9, maxStep = 0.0;
        int peak = 0;
        while (played < hour * perHour) {
            int size = static_cast<int>(buffer.size());
            if (!AudioOut1FillBuffer(state, fields, *encodingWithBits(bits), buffer.data(), size)) {
                std::printf("the looping tone ended after %lld samples\n", static_cast<long long>(played));
                return 1;
            }
            played += perBuffer;
            const PcmFormat pcm(*encodingWithBits(bits), 1);
            for (std::size_t i = 0; i + pcm.sampleBytes() <= buffer.size(); i += pcm.sampleBytes())
                peak = std::max(peak, std::abs(static_cast<int>(pcm.value(buffer.data() + i))));
            const bool phaseOk = std::isfinite(state.Phase) && state.Phase >= 0.0 && state.Phase <= twoPi;
            const bool stepOk =
                std::isfinite(state.PhaseInc) && state.PhaseInc >= lowest && state.PhaseInc <= highest;
            const bool countOk = state.SampleCount == played % period;
            if (!phaseOk || !stepOk || !countOk) {
                if (++faults <= 10)
                    std::printf(
                        "fault after %lld samples: phase %.17g, step %.17g, count %d (expected %lld)\n",
                        static_cast<long long>(played), state.Phase, state.PhaseInc, state.SampleCount,
                        static_cast<long long>(played % period));
            }
            minStep = std::min(minStep, state.PhaseInc);
            maxStep = std::max(maxStep, state.PhaseInc);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - clockStart).count();
        std::printf(
            "hour %2d: %lld samples, step %.3f..%.1f Hz at buffer ends, peak %d, faults %d, %.0f s elapsed\n",
            hour, static_cast<long long>(played), minStep * fs / twoPi, maxStep * fs / twoPi, peak, faults,
            seconds);
        std::fflush(stdout);
        if (peak < 30000)
            ++faults; // silence or a collapsed amplitude
    }
    std::printf("%s\n", faults == 0 ? "no fault" : "FAULTS");
    return faults == 0 ? 0 : 1;
}
