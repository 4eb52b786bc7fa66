// A stop by the user with a ramp set, heard through a real sound server: the tone fades out instead
// of breaking off, and is gone soon after the stop. A stop without a ramp still cuts at once. Through
// a private PulseAudio and a private PipeWire.
#include "AlsaBackend.h"
#include "EventLoop.h"
#include "GeneratorCore.h"
#include "MemoryToneFields.h"
#include "PipeWireServer.h"
#include "PulseRecorder.h"
#include "PulseServer.h"
#include "RecordingView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

using namespace tovin;
using namespace tovin::test;

namespace {

// A 100 Hz sine lifted by the positive offset: it never comes near zero, so a cut is always a step
// of at least a quarter of full scale, while the tone itself moves less than 1 % per sample.
struct OffsetTone {
    MemoryToneFields fields;
    RecordingView view;
    GeneratorCore core{fields, view, makeAlsaBackend()};

    explicit OffsetTone(int rampMs) {
        core.bindFields(fields);
        fields.setBandwidthText("22050"); // 44100/s, the recorder's rate: nothing is resampled
        view.buffers = "4";
        view.bufferSize = "16384";
        core.applyOutputSettingsAtCreation();
        fields.setText(ToneText::fEdit, "100");
        fields.setText(ToneText::Amplitude, "50");
        fields.setChecked(ToneCheck::chkPositiveOffset, true);
        fields.setChecked(ToneCheck::chkLoop, true);
        SignalOptions options;
        options.rampMs = rampMs;
        fields.setSignalOptions(options);
    }
    bool running() const { return core.signalRunning() || core.output().Active(); }
};

struct Heard {
    int largestStep = 0;     // the largest sample-to-sample change in the last 50 ms of sound
    double goneAfterMs = -1; // from the stop to when the sink played the last sound
    double stopCallMs = 0;   // how long the stop kept the caller
    int underruns = 0;
};

// Plays the tone for 700 ms through `Server` (PulseServer or PipeWireServer), stops it as the
// ON/OFF button does and listens on.
template <typename Server> Heard playAndStop(int rampMs) {
    Server server;
    EXPECT_TRUE(server.running()) << server.log();
    QElapsedTimer clock;
    clock.start();
    PulseRecorder recorder(clock);
    EXPECT_TRUE(recorder.start());
    OffsetTone tone(rampMs);
    tone.core.switchOnOrOff();
    EXPECT_TRUE(runUntil([&] { return tone.core.signalRunning(); }, 5000));
    runUntil([] { return false; }, 700);

    Heard heard;
    const qint64 stopNs = clock.nsecsElapsed();
    tone.core.switchOnOrOff();
    heard.stopCallMs = static_cast<double>(clock.nsecsElapsed() - stopNs) / 1e6;
    EXPECT_TRUE(runUntil([&] { return !tone.running(); }, 10000));
    heard.underruns = tone.core.output().backend().underrunCount();
    EXPECT_TRUE(recorder.waitForTail(500));
    recorder.stop();

    const auto& s = recorder.samples();
    const ToneAnalysis sound = analyseTone(s, PulseRecorder::kRate, 300);
    EXPECT_TRUE(sound.found) << "nothing reached the sink";
    if (!sound.found)
        return heard;
    const std::size_t from =
        sound.last > PulseRecorder::kRate / 20 ? sound.last - PulseRecorder::kRate / 20 : 1;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(s.size(), sound.last + 200); ++i)
        heard.largestStep = std::max(heard.largestStep, std::abs(s[i] - s[i - 1]));
    // When the sink played the last sound, on its own pace (not when the recorder's block came).
    heard.goneAfterMs = static_cast<double>(recorder.timeOfFrame(sound.last) - stopNs) / 1e6;
    return heard;
}

} // namespace

// Without a ramp the stop is a step down from the lifted tone; with one the largest change stays
// that of the tone and the fade (a 5 ms fade from 24576 moves at most ~180 per sample).
template <typename Server> void expectFadeOnStop(const char* server, std::initializer_list<int> ramps) {
    const Heard cut = playAndStop<Server>(0);
    std::cout << server << ", no ramp: largest step " << cut.largestStep << ", gone after " << cut.goneAfterMs
              << " ms, stop call " << cut.stopCallMs << " ms\n";
    EXPECT_GT(cut.largestStep, 6000);

    for (const int rampMs : ramps) {
        SCOPED_TRACE("ramp " + std::to_string(rampMs) + " ms");
        const Heard faded = playAndStop<Server>(rampMs);
        std::cout << server << ", ramp " << rampMs << " ms: largest step " << faded.largestStep
                  << ", gone after " << faded.goneAfterMs << " ms, stop call " << faded.stopCallMs
                  << " ms, underruns " << faded.underruns << "\n";
        EXPECT_LT(faded.largestStep, 1000);
        // The short ring must still be fed in time: a machine under load may stall the event loop
        // once, a wrong wake-up step would starve the device every period.
        EXPECT_LE(faded.underruns, 1);
        // What the device held (at most 100 ms), the fade, and the server's and recorder's steps.
        EXPECT_GE(faded.goneAfterMs, 0);
        EXPECT_LT(faded.goneAfterMs, 100 + rampMs + 120);
        EXPECT_LT(faded.stopCallMs, 100 + rampMs + 250);
    }
}

TEST(StopFade, UsersStopFadesOutWithARampAndCutsWithout) {
    expectFadeOnStop<PulseServer>("PulseAudio", {5, 20, 50});
}

TEST(StopFade, ThroughPipeWireTheSame) {
    expectFadeOnStop<PipeWireServer>("PipeWire", {5, 50});
}
