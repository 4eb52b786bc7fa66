// The sweep measurement on recordings made in the test: a delayed copy of the stimulus, known
// filters, a known non-linearity, and recordings that must be refused.
#include "ResponseAnalysis.h"
#include "LiveMeasurement.h"
#include "MemoryBudget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

namespace tovin {
namespace {

// The stimulus as a file player would put it into a recording: `delay` frames of silence first.
Recording delayedCopy(const SweepStimulus& stimulus, std::int64_t delay, double gain = 1.0,
                      std::int64_t extra = 0) {
    // The sweep begins at delay plus the stimulus's own lead-in, so only the added delay should be
    // reported as latency. `extra` appends silence after the stimulus, and a gain of 0 gives a
    // recording of the usual length that holds nothing but zeros.
    Recording r;
    r.sampleRate = stimulus.sampleRate();
    r.samples.assign(static_cast<std::size_t>(delay + stimulus.totalFrames() + extra), 0.0);
    const auto& sweep = stimulus.sweep();
    for (std::size_t i = 0; i < sweep.size(); ++i)
        r.samples[static_cast<std::size_t>(delay + stimulus.leadInFrames()) + i] = gain * sweep[i];
    return r;
}

// The delay counts frames at the case's own rate: 5712 at 48000/s are 119 ms.
struct LoopbackCase {
    int rate;
    int seconds;
    std::int64_t delay;
};

// A plain copy must measure as 0 dB and 0 degrees once its delay is taken out. The phase limit is
// strict: a latency wrong by one frame would turn 20 kHz at 48000/s by 150 degrees.
TEST(ResponseAnalysis, ADelayedCopyIsFlatWithItsDelayAsLatency) {
    for (const LoopbackCase c :
         {LoopbackCase{48000, 1, 0}, LoopbackCase{48000, 5, 5712}, LoopbackCase{44100, 3, 1},
          LoopbackCase{96000, 2, 9600}, LoopbackCase{22050, 1, 333}, LoopbackCase{11025, 2, 17}}) {
        const SweepStimulus stimulus({c.rate, SampleEncoding::Signed16, 90, c.seconds});
        const AnalysisOutcome out = analyseRecording(delayedCopy(stimulus, c.delay), stimulus);
        ASSERT_TRUE(out.response) << out.refusal;
        const FrequencyResponse& r = *out.response;
        double worst = 0, worstPhase = 0, worstAt = 0;
        for (std::size_t i = 0; i < r.frequencies.size(); ++i) {
            // The frequency is noted before worst is raised, as the comparison would no longer
            // hold afterwards.
            if (std::abs(r.levelDb[i]) > worst)
                worstAt = r.frequencies[i];
            worst = std::max(worst, std::abs(r.levelDb[i]));
            worstPhase = std::max(worstPhase, std::abs(r.phaseDeg[i]));
        }
        std::printf("%d/s, %d s, delay %lld: %zu points %.1f..%.1f Hz, worst level %.5f dB at %.1f Hz, phase "
                    "%.4f deg, "
                    "smoothed 1/3 %.5f dB\n",
                    c.rate, c.seconds, static_cast<long long>(c.delay), r.frequencies.size(),
                    r.frequencies.front(), r.frequencies.back(), worst, worstAt, worstPhase,
                    r.smoothed(Smoothing::ThirdOctave)[100]);
        EXPECT_EQ(r.latencyFrames, c.delay);
        EXPECT_LT(worst, 0.01);
        EXPECT_LT(worstPhase, 0.5);
        EXPECT_DOUBLE_EQ(r.frequencies.front(), 20.0);
        // The band ends at 20 kHz or at 0.45 of the rate, whichever is lower: 20000 Hz at 48000/s,
        // but 19845 Hz at 44100/s and 4961.25 Hz at 11025/s.
        EXPECT_DOUBLE_EQ(r.frequencies.back(), std::min(20000.0, 0.45 * c.rate));
    }
}

// A gain of 0.5 is -6.02 dB at every frequency, and averaging equal levels must not change them.
// The ends of the grid are checked too, where a smoothing that took absent neighbours for silence
// would sag.
TEST(ResponseAnalysis, SmoothingLeavesAFlatResponseFlat) {
    const SweepStimulus stimulus({48000, SampleEncoding::Signed16, 90, 2});
    const AnalysisOutcome out = analyseRecording(delayedCopy(stimulus, 100, 0.5), stimulus);
    ASSERT_TRUE(out.response) << out.refusal;
    for (const Smoothing s : {Smoothing::None, Smoothing::SixthOctave, Smoothing::ThirdOctave})
        for (const double v : out.response->smoothed(s))
            EXPECT_NEAR(v, 20 * std::log10(0.5), 0.001);
}

// y = x + a x^2 + b x^3 of a sine of amplitude A: H2 = a A / 2 and H3 = b A^2 / 4 of the fundamental
// A (1 + 3 b A^2 / 4).
TEST(ResponseAnalysis, HarmonicsOfAKnownCurvatureAreFoundAtTheirLevels) {
    const SweepStimulus stimulus({48000, SampleEncoding::Signed16, 94, 4});
    for (const auto& [a, b] : {std::pair{0.02, 0.0}, std::pair{0.0, 0.05}, std::pair{0.01, 0.02}}) {
        Recording r = delayedCopy(stimulus, 480);
        // The curve works on each sample alone, so silence stays zero and the delay is kept. The
        // three pairs bend by the square, by the cube and by both, to show that the two orders are
        // told apart.
        for (double& v : r.samples)
            v = v + a * v * v + b * v * v * v;
        const AnalysisOutcome out = analyseRecording(r, stimulus);
        ASSERT_TRUE(out.response) << out.refusal;
        const double amp = stimulus.amplitude();
        // The cube also adds to the fundamental, and harmonics are given relative to it, so one
        // factor of the amplitude cancels. With a = 0.02, b = 0 and an amplitude of 1, H2 would be
        // 0.01, or -40 dB.
        const double fundamental = 1 + 0.75 * b * amp * amp;
        for (const double f : {100.0, 1000.0, 4000.0}) {
            const double h2 = out.response->harmonicAt(2, f), h3 = out.response->harmonicAt(3, f);
            std::printf(
                "a %.2f b %.2f at %5.0f Hz: H2 %7.2f dB (expected %7.2f), H3 %7.2f dB (expected %7.2f)\n", a,
                b, f, h2, a > 0 ? 20 * std::log10(a * amp / 2 / fundamental) : -INFINITY, h3,
                b > 0 ? 20 * std::log10(b * amp * amp / 4 / fundamental) : -INFINITY);
            // A harmonic whose term is zero has no expected level, only a ceiling of -80 dB, so
            // that one order does not leak into another.
            if (a > 0)
                EXPECT_NEAR(h2, 20 * std::log10(a * amp / 2 / fundamental), 0.3) << f;
            else
                EXPECT_LT(h2, -80) << f;
            if (b > 0)
                EXPECT_NEAR(h3, 20 * std::log10(b * amp * amp / 4 / fundamental), 0.3) << f;
            else
                EXPECT_LT(h3, -80) << f;
        }
        // Above a fifth of the band H5 lies beyond it: not measured there.
        EXPECT_TRUE(std::isnan(out.response->harmonicAt(5, 5000)));
    }
}

TEST(ResponseAnalysis, NoiseBeforeTheSweepIsItsFloor) {
    const SweepStimulus stimulus({48000, SampleEncoding::Signed16, 90, 2});
    Recording r = delayedCopy(stimulus, 2400);
    // The fixed seed repeats the same noise in each run. Its spread is its RMS, and the delay of
    // 2400 frames gives 50 ms more of it alone ahead of the sweep.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1e-3); // -60 dBFS RMS
    for (double& v : r.samples)
        v += noise(random);
    const AnalysisOutcome out = analyseRecording(r, stimulus);
    ASSERT_TRUE(out.response) << out.refusal;
    ASSERT_TRUE(out.response->noiseFloorDb);
    EXPECT_NEAR(*out.response->noiseFloorDb, -60.0, 0.3);
    EXPECT_GT(out.response->responseToNoiseDb, 60);
    EXPECT_EQ(out.response->latencyFrames, 2400);
    // With exact zeros ahead of the sweep the floor is still reported, as an infinite number of
    // dB.
    const AnalysisOutcome quiet = analyseRecording(delayedCopy(stimulus, 0), stimulus);
    ASSERT_TRUE(quiet.response);
    EXPECT_TRUE(std::isinf(*quiet.response->noiseFloorDb));
}

// Recordings that give no response, each with its reason.
TEST(ResponseAnalysis, RecordingsThatCannotBeMeasuredAreRefusedWithTheirReason) {
    const SweepStimulus stimulus({48000, SampleEncoding::Signed16, 90, 2});
    // `what` labels the case in messages. `reason` is a part the refusal must contain, so a
    // recording turned down for some other cause fails the test.
    struct Refused {
        const char* what;
        Recording recording;
        const char* reason;
    };
    std::vector<Refused> cases;
    {
        Recording r = delayedCopy(stimulus, 0, 1.0 / stimulus.amplitude()); // peaks at full scale
        cases.push_back({"clipped", r, "übersteuert"});
    }
    {
        Recording r = delayedCopy(stimulus, 0, 0.0);
        cases.push_back({"silent", r, "Die Aufnahme ist still (nichts als Nullen)"});
        // The list already holds a copy of the zeros, so the same recording can be filled again. A
        // peak of 3e-5 is 20 log10(0.00003) = -90.46 dB, written as -90,5.
        for (std::size_t i = 0; i < r.samples.size(); ++i)
            r.samples[i] = 3e-5 * std::sin(0.1 * static_cast<double>(i));
        cases.push_back({"nearly silent", r, "Die Aufnahme ist still (Spitzenpegel -90,5 dBFS)"});
    }
    {
        Recording r = delayedCopy(stimulus, 0);
        // Half of a 2 s sweep leaves 1.00 s, too short to hold the sweep wherever it began.
        r.samples.resize(static_cast<std::size_t>(stimulus.sweepFrames() / 2));
        cases.push_back({"too short", r, "Die Aufnahme ist zu kurz: 1,00 s, allein der Sweep dauert 2,00 s"});
    }
    {
        // The copy serves only for its length, as each sample is replaced. Noise with a spread of
        // 0.1 is far from silent and its peaks stay clear of full scale, so the missing sweep is
        // the only reason left to refuse it.
        Recording r = delayedCopy(stimulus, 0);
        std::mt19937 random(3);
        std::normal_distribution<double> noise(0.0, 0.1);
        for (double& v : r.samples)
            v = noise(random);
        cases.push_back({"noise only", r, "kein Sweep zu finden"});
    }
    {
        Recording r = delayedCopy(stimulus, 0);
        // Cutting the lead-in and 4800 frames more takes away the first 100 ms of the sweep
        // itself.
        r.samples.erase(r.samples.begin(), r.samples.begin() + stimulus.leadInFrames() + 4800);
        cases.push_back({"starts late", r, "beginnt erst, als der Sweep schon läuft (100,0 ms zu spät)"});
    }
    {
        Recording r = delayedCopy(stimulus, 0);
        // 240 frames at 48000/s are the 5.0 ms that the refusal names.
        r.samples.resize(static_cast<std::size_t>(stimulus.leadInFrames() + stimulus.sweepFrames() + 240));
        cases.push_back({"ends early", r, "Die Aufnahme endet zu früh: nur 5,0 ms nach dem Sweep"});
    }
    {
        Recording r = delayedCopy(stimulus, 0);
        // Only the stated rate changes. The samples still match the sweep, so it is the comparison
        // of rates that must refuse.
        r.sampleRate = 44100;
        cases.push_back({"another rate", r, "Die Aufnahme hat 44100 Abtastwerte/s, der Sweep 48000"});
    }
    for (const Refused& c : cases) {
        const AnalysisOutcome out = analyseRecording(c.recording, stimulus);
        EXPECT_FALSE(out.response) << c.what;
        EXPECT_NE(out.refusal.find(c.reason), std::string::npos) << c.what << ": " << out.refusal;
        std::printf("%-14s %s\n", c.what, out.refusal.c_str());
    }
}

TEST(ResponseAnalysis, AMeasurementThatWouldNotFitInMemoryIsRefusedNamingBoth) {
    // 100 MB needed with 200 MB free gives an empty optional, which means no refusal. The shift by
    // 20 turns MB into bytes, and 3000 MB still fit an unsigned 32-bit number.
    EXPECT_FALSE(memoryRefusal(100u << 20, 200u << 20));
    EXPECT_EQ(
        memoryRefusal(3000u << 20, 1000u << 20).value_or(""),
        "Die Messung braucht etwa 3000 MB Speicher, frei sind nur 1000 MB. Bitte einen kürzeren Sweep oder "
        "eine kleinere Bandbreite wählen");
    // What a live measurement asks for grows with its length and rate, and the longest one at the
    // highest rate still fits a usual machine.
    const std::uint64_t shortest = LiveMeasurement::neededBytes({11025, SampleEncoding::Signed16, 90, 1});
    const std::uint64_t longest = LiveMeasurement::neededBytes({96000, SampleEncoding::Signed16, 90, 60});
    std::printf("a live measurement needs %.1f MB (1 s at 11025/s) to %.1f MB (60 s at 96000/s)\n",
                shortest / 1048576.0, longest / 1048576.0);
    EXPECT_LT(shortest, longest);
    // A live measurement must ask for more than the analysis alone would for 60 s at this rate,
    // which is 5760000 frames.
    EXPECT_GT(longest, analysisBytes(60 * 96000, 60 * 96000));
    // The limit is 4 GiB; the ull suffix keeps the shift from overflowing a 32-bit int.
    EXPECT_LT(longest, 4ull << 30);
    EXPECT_GT(availableMemoryBytes(), 0u);
}

} // namespace
} // namespace tovin
