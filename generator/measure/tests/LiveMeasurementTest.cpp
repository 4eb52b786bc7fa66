// A measurement through ALSA into a private PulseAudio server's null sink, recording its monitor
// as the capture device: what a sound card's loopback gives. Prints the figures.
#include "LiveMeasurement.h"
#include "AlsaBackend.h"
#include "EventLoop.h"
#include "PulseServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace tovin {
namespace {

// Runs whole measurements against a sound server started for each test. A helper starts one
// measurement, serves the event loop until it has finished and returns its outcome; the first test
// does this twice and compares both curves with 0 dB and with each other. The second test names a
// capture device that does not exist and expects the start call itself to refuse, leaving nothing
// running.
constexpr int kRate = 48000;

// A failed start returns at once with its error as the refusal, since there is no run to wait for.
// Otherwise the wait lasts at most 60 seconds, and the outcome is read while the measurement
// object still exists.
AnalysisOutcome measure(const LiveSettings& settings) {
    LiveMeasurement measurement([] { return makeAlsaBackend(); });
    std::string error;
    EXPECT_TRUE(measurement.start(settings, error)) << error;
    if (!error.empty())
        return {std::nullopt, error};
    EXPECT_TRUE(test::runUntil([&] { return !measurement.running(); }, 60000));
    return measurement.outcome();
}

TEST(LiveMeasurement, ALoopbackThroughTheSoundServerIsFlatAndRepeatable) {
    test::PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();
    ASSERT_TRUE(server.addLoopbackSink("measure", kRate));
    const LiveSettings settings{{kRate, SampleEncoding::Signed16, 90, 2}, "measure_out", "measure_in"};
    const AnalysisOutcome first = measure(settings);
    ASSERT_TRUE(first.response) << first.refusal;
    const AnalysisOutcome second = measure(settings);
    ASSERT_TRUE(second.response) << second.refusal;
    const FrequencyResponse& a = *first.response;
    const FrequencyResponse& b = *second.response;
    ASSERT_EQ(a.frequencies.size(), b.frequencies.size());
    // worst gathers the largest distance from 0 dB over both runs, apart the largest difference
    // between the runs at one frequency. A fault that repeats exactly shows only in the first.
    double worst = 0, apart = 0;
    for (std::size_t i = 0; i < a.frequencies.size(); ++i) {
        worst = std::max({worst, std::abs(a.levelDb[i]), std::abs(b.levelDb[i])});
        apart = std::max(apart, std::abs(a.levelDb[i] - b.levelDb[i]));
    }
    std::printf(
        "loopback at %d/s: %.1f to %.1f Hz within %.4f dB of flat, the two measurements %.4f dB apart; "
        "latency %lld and %lld samples (%.1f and %.1f ms); response %.1f dB above the noise\n",
        kRate, a.frequencies.front(), a.frequencies.back(), worst, apart,
        static_cast<long long>(a.latencyFrames), static_cast<long long>(b.latencyFrames), a.latencyMs(),
        b.latencyMs(), a.responseToNoiseDb);
    EXPECT_DOUBLE_EQ(a.frequencies.front(), 20.0);
    EXPECT_DOUBLE_EQ(a.frequencies.back(), 20000.0);
    EXPECT_LT(worst, 0.1);
    EXPECT_LT(apart, 0.05);
    // A latency is found; the server mixes a null sink ahead of time, so here it may even be negative.
    EXPECT_LT(std::abs(a.latencyMs()), 2000);
    EXPECT_LT(std::abs(a.latencyMs() - b.latencyMs()), 200);
}

TEST(LiveMeasurement, ACaptureDeviceThatDoesNotOpenIsNamed) {
    test::PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();
    LiveMeasurement measurement([] { return makeAlsaBackend(); });
    std::string error;
    EXPECT_FALSE(
        measurement.start({{kRate, SampleEncoding::Signed16, 90, 1}, "default", "no_such_device"}, error));
    // Only the start of the message is compared, which leaves the reason after the colon open.
    EXPECT_EQ(error.rfind("Das Aufnahmegerät \"no_such_device\" kann nicht aufnehmen: ", 0), 0u) << error;
    EXPECT_FALSE(measurement.running());
}

} // namespace
} // namespace tovin
