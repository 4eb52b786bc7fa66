// The measurement against SoX: the stimulus filtered by SoX's effects and analysed gives the
// magnitude of SoX's own impulse response through the same effects, and its delay. Prints the
// figures.
#include "RecordingFile.h"
#include "ResponseAnalysis.h"
#include "WavWriter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <sstream>

namespace tovin {
namespace {

// Takes the same effects along two routes and compares the results. On one, SoX filters the
// stimulus and the analysis measures the recording; on the other, SoX filters a single impulse,
// whose response is summed into a transfer value at each measured frequency. The latency found on
// the first route is taken out of the second, so that the phases can be compared. SoX runs as a
// separate program, so a file has to be closed before SoX is started on it.
constexpr int kRate = 48000;

// The shell splits the text at spaces, so one string can carry several options or effects. Zero
// means that SoX ran and succeeded.
int runSox(const std::string& arguments) {
    return std::system(("sox -V1 " + arguments).c_str());
}

// SoX's impulse response through `effects`: a unit impulse of half scale, one second long,
// written as floats so that nothing is rounded.
std::vector<double> soxImpulseResponse(const std::string& dir, const std::string& effects) {
    const std::string in = dir + "/impulse.wav", out = dir + "/impulse-out.wav";
    {
        WavWriter wav(in, kRate, 16);
        // Two bytes a frame for 16-bit mono, so this is 48000 frames.
        std::vector<std::uint8_t> silence(2 * kRate, 0);
        silence[0] = 0x00;
        // WAV samples are little-endian: 0x00 then 0x40 is 0x4000.
        silence[1] = 0x40; // 16384: half scale
        wav.append(silence.data(), static_cast<int>(silence.size()));
        wav.close();
    }
    EXPECT_EQ(runSox(in + " -e floating-point -b 32 " + out + " " + effects), 0);
    std::vector<double> ir = RecordingFile(out).firstChannel();
    // The impulse went in at 16384 / 32768 = 0.5, so doubling gives the response to a full one.
    for (double& v : ir)
        v *= 2;
    return ir;
}

// The transfer of an impulse response at `f`, with `delay` frames taken out.
std::complex<double> transferAt(const std::vector<double>& ir, double f, std::int64_t delay) {
    std::complex<double> sum;
    const double w = 2 * std::numbers::pi * f / kRate;
    // A Fourier sum for one frequency, as the grid's points do not fall on the even spacing of an
    // FFT. The sample at n = delay adds with no turn, those around it by their distance from it.
    for (std::size_t n = 0; n < ir.size(); ++n)
        sum += ir[n] * std::polar(1.0, -w * (static_cast<double>(n) - static_cast<double>(delay)));
    return sum;
}

struct SoxCase {
    const char* effects;
    double delayMs;     // what the effects delay the sound by
    const char* format; // how SoX writes the recording
};

TEST(SoxFigures, TheMeasuredResponseIsSoxsOwn) {
    ASSERT_EQ(std::system("sox --version > /dev/null"), 0) << "SoX must be installed (scripts/setup.sh)";
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const SweepStimulus stimulus({kRate, SampleEncoding::Signed16, 90, 3});
    const std::string stimulusPath = folder + "/stimulus.wav";
    {
        WavWriter wav(stimulusPath, kRate, 16);
        const std::vector<std::uint8_t> pcm = stimulus.pcm();
        wav.append(pcm.data(), static_cast<int>(pcm.size()));
        wav.close();
    }
    const SoxCase cases[] = {
        {"highpass 200 lowpass 5000 pad 0.1234", 123.4, "-e floating-point -b 32"},
        {"highpass 200 lowpass 5000 pad 0.1234", 123.4, "-b 16"},
        {"lowpass 2000", 0, "-b 24"},
        {"highpass 50", 0, "-e floating-point -b 32"},
        {"equalizer 1000 1q +6", 0, "-e floating-point -b 32"},
        {"bass +6 100", 0, "-e floating-point -b 32"},
        {"treble -6 5000", 0, "-e floating-point -b 32"},
        {"allpass 1000 1q", 0, "-e floating-point -b 32"},
        {"gain -6", 0, "-b 24"},
        {"pad 0.5", 500, "-b 16"},
    };
    for (const SoxCase& c : cases) {
        const std::string recorded = folder + "/recorded.wav";
        ASSERT_EQ(runSox(stimulusPath + " " + c.format + " " + recorded + " " + c.effects), 0) << c.effects;
        const RecordingFile file(recorded);
        Recording recording;
        recording.sampleRate = file.sampleRate();
        recording.samples = file.firstChannel();
        // Clipping is judged by the largest value the file's own sample format can hold, which
        // depends on the case's format.
        recording.clipLevel = file.layout().largestValue();
        const AnalysisOutcome out = analyseRecording(recording, stimulus);
        ASSERT_TRUE(out.response) << c.effects << ": " << out.refusal;
        const FrequencyResponse& r = *out.response;

        const std::vector<double> ir = soxImpulseResponse(folder, c.effects);
        double worstLevel = 0, worstAt = 0, worstPhase = 0;
        for (std::size_t i = 0; i < r.frequencies.size(); ++i) {
            const double f = r.frequencies[i];
            if (f < 30 || f > 15000)
                continue;
            // The measured latency, a whole number of frames, is taken out rather than the
            // expected one: 123.4 ms would be 5923.2 frames. A wrong latency is caught by the
            // check against delayMs below.
            const std::complex<double> sox = transferAt(ir, f, r.latencyFrames);
            const double level = r.levelDb[i] - 20 * std::log10(std::abs(sox));
            // remainder folds the difference into -180 to 180 degrees: 179 against -179 gives -2,
            // not 358.
            const double phase =
                std::remainder(r.phaseDeg[i] - std::arg(sox) * 180 / std::numbers::pi, 360.0);
            if (std::abs(level) > worstLevel) {
                worstLevel = std::abs(level);
                worstAt = f;
            }
            worstPhase = std::max(worstPhase, std::abs(phase));
        }
        std::printf(
            "sox %-40s %-24s latency %6.2f ms (expected %6.1f), level within %.4f dB (worst at %.0f Hz), "
            "phase within %.3f deg, 30 Hz to 15 kHz\n",
            c.effects, c.format, r.latencyMs(), c.delayMs, worstLevel, worstAt, worstPhase);
        EXPECT_LT(worstLevel, 0.2) << c.effects;
        EXPECT_LT(worstPhase, 1.0) << c.effects;
        // The filters add a little delay of their own that delayMs does not include, so 1 ms, or
        // 48 frames, is allowed.
        EXPECT_NEAR(r.latencyMs(), c.delayMs, 1.0) << c.effects;
    }
}

} // namespace
} // namespace tovin
