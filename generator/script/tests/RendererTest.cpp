/*
 * Renders short scripts to WAV files and checks the sample counts, sample values, error text and
 * exit status. The local helpers run the renderer inside the test process, and one test starts the
 * built program instead, to cover its exit codes without a display. Expected lengths rest on one
 * calculation: the buffer size in bytes divided by the bytes per sample gives the samples per
 * buffer. Tones are written in whole buffers, while delays add their own duration. Status 0 means
 * a full render, 1 an error during it that still leaves a valid WAV, and 2 a rejected command line
 * that creates no file.
 */
#include "Renderer.h"
#include "HeadlessFixture.h"
#include "RenderInProcess.h"
#include "WavFile.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace tovin {
namespace {

using test::readWav;
using test::TempFolder;
using test::WavFile;

using test::RenderResult;

// Takes the arguments that follow --render on a real command line, output first; RunsAsAProcess
// has to add that switch itself.
RenderResult render(const std::vector<std::string>& args) {
    return test::renderInProcess(args);
}

// Renders `lines` with `options` into the folder's "out.wav".
RenderResult renderLines(const TempFolder& folder, const std::vector<std::string>& options,
                         const std::vector<std::string>& lines) {
    // Callers read the result back from folder.file("out.wav"), so this name and theirs must stay
    // the same.
    return test::renderScript(folder, "out.wav", options, lines);
}

// ASSERT_TRUE leaves only this helper, not the calling test, so a caller goes on to its own checks
// after an invalid file.
void expectFormat(const WavFile& wav, std::uint32_t rate, int bits) {
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.rate, rate);
    EXPECT_EQ(wav.bits, bits);
    // With one channel a block is a single sample: 16 bits give 2 bytes, and 22050 samples/s then
    // give a byte rate of 44100.
    EXPECT_EQ(wav.blockAlign, bits / 8);
    EXPECT_EQ(wav.byteRate, rate * static_cast<std::uint32_t>(bits / 8));
}

// Sample n of a sine tone started from phase 0: the phase is advanced before each sample.
double sineAt(double frequency, double fs, std::size_t index) {
    // The ratio is rounded to float on purpose of matching the samples: near index 22049 that
    // rounding can shift the result by about 4 units, more than the tolerance of 1.0 the tests
    // allow.
    const double ratio = static_cast<float>(static_cast<float>(frequency) / fs);
    // index + 1 makes sample 0 already one step into the wave: 440 Hz at 22050 samples/s gives
    // about 4098 there, not 0.
    return 32767.0 * std::sin(2.0 * M_PI * ratio * static_cast<double>(index + 1));
}

// One second is 22050 samples, inside the first round of 32768, so all four buffers are written.
// Two seconds end at sample 44100, inside the sixth buffer, which leaves five; three seconds end
// at 66150, inside the ninth, which leaves eight.
TEST(Renderer, ToneLengthFollowsTheOutputContract) {
    // Fs 22050, 4 buffers of 8192 samples. A tone that ends in the first round is played whole
    // (4 buffers); after that the buffer in which the period ends is not played.
    const struct {
        int seconds;
        std::size_t samples;
    } cases[] = {{1, 4 * 8192}, {2, 5 * 8192}, {3, 8 * 8192}};
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string out = folder.file("out.wav");
        const RenderResult r =
            render({out, folder.script({"tone 440 " + std::to_string(c.seconds) + " 0 0 100 ", "end"})});
        EXPECT_EQ(r.status, 0) << r.errors;
        const WavFile wav = readWav(out);
        expectFormat(wav, 22050, 16);
        EXPECT_EQ(wav.samples(), c.samples) << c.seconds << " s";
    }
}

TEST(Renderer, SixteenBitSineSamplesAndTheHeldValueAfterThePeriod) {
    TempFolder folder;
    const std::string out = folder.file("out.wav");
    const RenderResult r = render({out, folder.script({"tone 440 1 0 0 100 ", "end"})});
    ASSERT_EQ(r.status, 0) << r.errors;
    const WavFile wav = readWav(out);
    expectFormat(wav, 22050, 16);
    // An ASSERT, because the sample indexes below reach up to 32767 and depend on this length.
    ASSERT_EQ(wav.samples(), 32768u);
    for (std::size_t i : {0u, 1u, 12u, 13u, 1000u, 22049u})
        EXPECT_NEAR(wav.sample(i), sineAt(440, 22050, i), 1.0) << "sample " << i;
    // After the period the last value is held to the end of the round.
    for (std::size_t i : {22050u, 30000u, 32767u})
        EXPECT_EQ(wav.sample(i), wav.sample(22049)) << "sample " << i;
}

TEST(Renderer, EightBitSamples) {
    TempFolder folder;
    const std::string out = folder.file("out.wav");
    const RenderResult r = render({out, "--resolution", "8", folder.script({"tone 440 1 0 0 100 ", "end"})});
    ASSERT_EQ(r.status, 0) << r.errors;
    const WavFile wav = readWav(out);
    expectFormat(wav, 22050, 8);
    // 16384 one-byte samples per buffer: the 1-second tone ends in the first round of four.
    ASSERT_EQ(wav.samples(), 4u * 16384u);
    // Eight-bit WAV samples are unsigned with silence at 128. The 16-bit value is divided by 256
    // and cut towards zero, so the peak 32767 becomes 127 + 128 = 255.
    for (std::size_t i : {0u, 7u, 500u, 22049u})
        EXPECT_NEAR(wav.sample(i), std::trunc(sineAt(440, 22050, i) / 256.0) + 128.0, 1.0) << "sample " << i;
    // The period ends after sample 22049, but the round runs to 65536 samples, so index 60000 lies
    // in the held part.
    EXPECT_EQ(wav.sample(60000), wav.sample(22049));
}

TEST(Renderer, OptionsReachTheOutput) {
    // Fs 11025 needs the bandwidth to be applied again when the slider window is created: the
    // default final frequency 10000 is above the limit and would block every start otherwise.
    TempFolder folder;
    const std::string out = folder.file("out.wav");
    // The bandwidth is given with "=" and the other values as separate arguments, so both
    // spellings are covered. Fs is twice the bandwidth: 5512.5 gives 11025.
    const RenderResult r =
        render({out, "--bandwidth=5512.5", "--buffers", "2", "--buffer-size", "8192", "--wave", "square",
                "--positive-offset", folder.script({"tone 1000 1 0 0 100 ", "end"})});
    ASSERT_EQ(r.status, 0) << r.errors;
    const WavFile wav = readWav(out);
    expectFormat(wav, 11025, 16);
    // 2 buffers of 4096 samples; the period of 11025 samples ends in the third buffer.
    ASSERT_EQ(wav.samples(), 2u * 4096u);
    // A square wave raised by half of full scale: 32767 / 2 + 16384 and -32767 / 2 + 16384.
    EXPECT_EQ(wav.sample(0), 32767);
    // At 1000 Hz and Fs 11025 a cycle takes 11.025 samples. Sample 6 is at 7 / 11.025 = 0.63 of
    // the cycle, in the low half.
    EXPECT_EQ(wav.sample(6), 1);
    for (std::size_t i = 0; i < wav.samples(); ++i)
        ASSERT_TRUE(wav.sample(i) == 32767 || wav.sample(i) == 1) << "sample " << i;
}

// "delay 0" and "delay -1" both last one step of a tenth of a second. "delay 3" is 30 steps and is
// rounded once: 30 * 1102.5 = 33075, where rounding each step would give 33060. Two one-step lines
// are rounded separately, so they give 2 * 1102 = 2204 and not 2205.
TEST(Renderer, DelaysAddSilenceOfTheirSteps) {
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> lines;
        std::size_t samples;
        int silence;
    } cases[] = {
        {{}, {"delay 2", "end"}, 44100, 0},
        {{"--resolution", "8"}, {"delay 1", "end"}, 22050, 128},
        // One step at Fs 11025 is 1102.5 samples: halves go to the even neighbour, per delay line.
        {{"--bandwidth", "5512.5"}, {"delay 0", "end"}, 1102, 0},
        {{"--bandwidth", "5512.5"}, {"delay -1", "delay 0", "end"}, 2204, 0},
        {{"--bandwidth", "5512.5"}, {"delay 3", "end"}, 33075, 0},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string out = folder.file("out.wav");
        const RenderResult r = renderLines(folder, c.options, c.lines);
        EXPECT_EQ(r.status, 0) << r.errors;
        const WavFile wav = readWav(out);
        ASSERT_TRUE(wav.valid);
        EXPECT_EQ(wav.samples(), c.samples) << c.lines[0];
        for (std::size_t i = 0; i < wav.samples(); ++i)
            ASSERT_EQ(wav.sample(i), c.silence) << "sample " << i;
    }
}

// The pause is reported but adds no samples and does not stop the render, so the total is just
// tone, delay and tone.
TEST(Renderer, ToneDelayAndPauseFollowEachOther) {
    TempFolder folder;
    const std::string out = folder.file("out.wav");
    const RenderResult r = render(
        {out, folder.script({"tone 440 1 0 0 100 ", "pause ", "delay 1", "tone 440 1 0 0 100 ", "end"})});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.errors.find("Pause im Skript"), std::string::npos) << r.errors;
    const WavFile wav = readWav(out);
    ASSERT_EQ(wav.samples(), 32768u + 22050u + 32768u);
    // Index 32768 is the first sample of the delay and 32768 + 22049 the last; checking both ends
    // shows that neither tone runs into the silence.
    EXPECT_EQ(wav.sample(32768), 0);
    EXPECT_EQ(wav.sample(32768 + 22049), 0);
    EXPECT_EQ(wav.sample(32768 + 22050), wav.sample(0)) << "the second tone starts from phase 0 again";
}

// The number given to --passes is the total, not the extra repeats: 3 gives three delays. Without
// the option "repeat " ends the render after one pass.
TEST(Renderer, PassesPlayTheScriptAgainOnRepeat) {
    const struct {
        std::vector<std::string> lines;
        std::string passes;
        std::size_t samples;
    } cases[] = {
        {{"rem", "delay 1", "repeat "}, "", 22050},
        {{"rem", "delay 1", "repeat "}, "3", 3 * 22050},
        {{"tone 440 1 0 0 100 ", "repeat "}, "2", 2 * 32768},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string out = folder.file("out.wav");
        const RenderResult r = renderLines(folder,
                                           c.passes.empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{"--passes", c.passes},
                                           c.lines);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(readWav(out).samples(), c.samples) << c.lines[1] << " passes " << c.passes;
    }
}

TEST(Renderer, StartFailureAndInvalidLinesEndWithAnErrorAndACompleteWav) {
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> lines;
        std::string error;
        std::size_t samples;
    } cases[] = {
        // 64536-byte buffers hold 32268 samples: a 1-second tone at Fs 11025 fits in the first one.
        {"tone within one buffer",
         {"--bandwidth", "5512.5", "--buffer-size", "64536"},
         {"delay 1", "tone 440 1 0 0 80 ", "delay 1", "end"},
         "Soundcard Error! The system message returned by ALSA was: \rThere must be at least one filled "
         "buffer",
         11025},
        {"invalid line",
         {},
         {"tone 440 1 0 0 100 ", "Delay 1", "delay 1", "end"},
         "Ungültiger Befehl in Zeile 2",
         32768},
        {"no end", {}, {"delay 1"}, "Ungültiger Befehl in Zeile 2", 22050},
        {"delay not a number",
         {},
         {"delay 1", "delay one", "end"},
         "'one' is not a valid integer value",
         22050},
    };
    // A new folder for each case keeps a WAV of an earlier case from being read as the result of
    // this one.
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string out = folder.file("out.wav");
        const RenderResult r = renderLines(folder, c.options, c.lines);
        EXPECT_NE(r.status, 0) << c.name;
        EXPECT_NE(r.errors.find(c.error), std::string::npos) << c.name << ": " << r.errors;
        const WavFile wav = readWav(out);
        EXPECT_TRUE(wav.valid) << c.name;
        EXPECT_EQ(wav.samples(), c.samples) << c.name;
    }
}

// The cases share one output path, which works only as long as none of them creates it; the
// existence check therefore stands inside the loop.
TEST(Renderer, BadCommandLinesWriteNothing) {
    TempFolder folder;
    const std::string script = folder.script({"delay 1", "end"});
    const std::string out = folder.file("out.wav");
    const std::vector<std::vector<std::string>> cases = {
        {out, "--bandwidth", "44100", script},
        {out, "--resolution", "12", script},
        {out, "--buffers", "5", script},
        {out, "--buffer-size", "65536", script},
        {out, "--wave", "saw", script},
        {out, "--passes", "0", script},
        {out, "--passes", "-1", script},
        {out, "--passes", "2x", script},
        {out, "--frobnicate", script},
        {out, script, "--passes"},
        {out},
        {out, script, "extra.tns"},
        {},
    };
    for (const auto& args : cases) {
        const RenderResult r = render(args);
        EXPECT_EQ(r.status, 2) << r.errors;
        EXPECT_NE(r.errors.find("Aufruf: tovinator --render"), std::string::npos) << r.errors;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // These arguments are well formed, so the failure comes from opening the script; the message
    // has to name the file, and the output must still not appear.
    const RenderResult missing = render({out, folder.file("missing.tns")});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.errors.find("missing.tns"), std::string::npos) << missing.errors;
    EXPECT_FALSE(std::filesystem::exists(out));
}

// 2000000000 fits a 32-bit integer, so the line itself is readable. At 96000 samples/s and 2 bytes
// each it would need about 384 TB, far beyond the 32-bit sizes of a WAV header.
TEST(Renderer, DelayLongerThanAWavCanHoldEndsTheRender) {
    TempFolder folder;
    const std::string out = folder.file("out.wav");
    const RenderResult r = render({out, "--bandwidth", "48000", folder.script({"delay 2000000000", "end"})});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("4 GB"), std::string::npos) << r.errors;
    const WavFile wav = readWav(out);
    EXPECT_TRUE(wav.valid);
    // The delay is refused as a whole, not cut at the limit: no silence is written for it.
    EXPECT_EQ(wav.samples(), 0u);
}

// The middle case fails to start because 64536 bytes hold 32268 samples, more than the 22050 of
// the tone, and leaves a valid WAV with no samples.
TEST(Renderer, RunsAsAProcess) {
    TempFolder folder;
    const std::string script = folder.script({"tone 440 1 0 0 100 ", "end"});
    const struct {
        std::vector<std::string> args;
        int status;
        std::size_t samples;
    } cases[] = {
        {{folder.file("ok.wav"), script}, 0, 32768},
        {{folder.file("short.wav"), "--buffer-size", "64536", script}, 1, 0},
        {{folder.file("bad.wav"), "--wave", "noise", script}, 2, 0},
    };
    // Each case has its own file name in the shared folder, so a missing bad.wav cannot be hidden
    // by another case's output.
    for (const auto& c : cases) {
        QProcess process;
        QStringList args{"--render"};
        for (const std::string& a : c.args)
            args << QString::fromStdString(a);
        // No display of any kind: the program must not create its windows for --render.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        // A platform chosen for the test run itself, such as offscreen, would be inherited and
        // could let window creation succeed unnoticed.
        env.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(env);
        process.start(TOVINATOR_PROGRAM, args);
        ASSERT_TRUE(process.waitForFinished(60000));
        // The exit code below is meaningful only after a normal exit, so a crash is checked for
        // first.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.status) << process.readAllStandardError().toStdString();
        if (c.status == 2) {
            EXPECT_FALSE(std::filesystem::exists(c.args[0]));
        } else {
            const WavFile wav = readWav(c.args[0]);
            EXPECT_TRUE(wav.valid);
            EXPECT_EQ(wav.samples(), c.samples);
        }
    }
}

} // namespace
} // namespace tovin

namespace tovin {
namespace {

// A line played with a rejected field is noted once on standard error, also when the script is
// played again; what plays is what it was without the note.
TEST(Renderer, ALineWithARejectedFieldIsNotedOnceOnStandardError) {
    TempFolder folder;
    const RenderResult r =
        renderLines(folder, {"--passes", "2"},
                    {"tone 440 1 0 0 100 ", "sweep 100 20000 1 0 0 100 1", "tone 440 1 0 0 100 ", "repeat "});
    EXPECT_EQ(r.status, 0) << r.errors;
    const std::string note2 = "tovinator: Zeile 2: Endfrequenz \"20000\" liegt außerhalb des erlaubten "
                              "Bereichs (über 0 Hz und unter 11025 Hz); gespielt werden die Werte des "
                              "letzten gültigen Tons\n";
    const std::string note3 = "tovinator: Zeile 3: Endfrequenz \"20000\" liegt außerhalb des erlaubten "
                              "Bereichs (über 0 Hz und unter 11025 Hz); gespielt werden die Werte des "
                              "letzten gültigen Tons\n";
    // In the second pass line 1 is rejected too (the end frequency stays), and noted then.
    const std::string note1 = "tovinator: Zeile 1: Endfrequenz";
    EXPECT_EQ(r.errors.substr(0, note2.size() + note3.size()), note2 + note3) << r.errors;
    EXPECT_EQ(r.errors.find(note2, 1), std::string::npos) << "noted once";
    EXPECT_NE(r.errors.find(note1), std::string::npos) << r.errors;
    // Six tone lines of one second each, all played.
    EXPECT_EQ(readWav(folder.file("out.wav")).samples(), 6u * 32768u);
}

} // namespace
} // namespace tovin
