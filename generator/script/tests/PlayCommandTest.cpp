// tovinator --play as users run it, as its own process without a display, heard through a private
// PulseAudio server whose null sink's monitor is recorded.
#include "NoDisplay.h"
#include "PulseRecorder.h"
#include "PulseServer.h"
#include "WavFile.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tovin::test;

namespace {

struct Played {
    int status = -1;
    bool exited = false;
    std::string out;
    std::string err;
};

// A play started; `whilePlaying` runs once the sink has heard sound (and may signal the process).
Played play(const QStringList& args, const std::string& input = {},
            const std::function<void(QProcess&)>& whilePlaying = {}, PulseRecorder* recorder = nullptr) {
    QProcess process;
    process.setProcessEnvironment(environmentWithoutDisplay());
    process.start(QStringLiteral(TOVINATOR_PROGRAM), QStringList{QStringLiteral("--play")} + args);
    if (!process.waitForStarted(5000))
        return {};
    process.write(input.data(), static_cast<qint64>(input.size()));
    process.closeWriteChannel();
    if (whilePlaying && recorder) {
        const auto heard = [&] {
            for (const std::int16_t s : recorder->samples())
                if (std::abs(s) > 1000)
                    return true;
            return false;
        };
        if (runUntil([&] { return heard() || process.state() == QProcess::NotRunning; }, 15000) &&
            process.state() == QProcess::Running)
            whilePlaying(process);
    }
    runUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    Played played;
    played.exited = process.exitStatus() == QProcess::NormalExit;
    played.status = process.exitCode();
    played.out = process.readAllStandardOutput().toStdString();
    played.err = process.readAllStandardError().toStdString();
    return played;
}

// The samples a render of the same script writes: what the generator plays, buffer for buffer.
double renderedSeconds(const std::string& script, const QStringList& options) {
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("r.wav"));
    QProcess render;
    render.start(QStringLiteral(TOVINATOR_PROGRAM), QStringList{QStringLiteral("--render"), out} + options +
                                                        QStringList{QString::fromStdString(script)});
    render.waitForFinished(60000);
    const WavFile wav = readWav(out.toStdString());
    return wav.valid ? static_cast<double>(wav.samples()) / wav.rate : -1;
}

// Whether a process has a handler of its own for `signal` (the mask SigCgt of /proc/PID/status).
bool catches(qint64 pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    }
    return false;
}

std::string writeScript(const QTemporaryDir& folder, const std::string& bytes) {
    const std::string path = folder.filePath(QStringLiteral("play.tns")).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

} // namespace

// The tone is heard at its pitch for as long as the render of the same script lasts, from a file
// or from standard input, through the default device or one named; each line is printed as it
// starts, messages go to standard error only.
TEST(PlayCommand, ScriptsAreHeardAtTheirPitchAndLength) {
    const struct {
        const char* name;
        std::string script;
        QStringList options;
        bool fromStandardInput;
        double frequency;
    } cases[] = {
        {"a file on the default device", "rem x\r\ntone 1000 2 0 0 80\r\nend\r\n", {}, false, 1000},
        {"standard input on the device named pulse, 22050 Hz, 8 bit",
         "rem x\r\ntone 440 2 0 0 80\r\nend\r\n",
         {"--device", "pulse", "--bandwidth", "22050", "--resolution", "8"},
         true,
         440},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PulseServer server;
        ASSERT_TRUE(server.running()) << server.log();
        QTemporaryDir folder;
        const std::string script = writeScript(folder, c.script);
        QStringList renderOptions = c.options;
        const qsizetype device = renderOptions.indexOf(QStringLiteral("--device"));
        if (device >= 0)
            renderOptions.remove(device, 2); // the render has no device
        const double expected = renderedSeconds(script, renderOptions);
        ASSERT_GT(expected, 1.0);

        QElapsedTimer clock;
        clock.start();
        PulseRecorder recorder(clock);
        ASSERT_TRUE(recorder.start());
        const QStringList args =
            QStringList{c.fromStandardInput ? QStringLiteral("-") : QString::fromStdString(script)} +
            c.options;
        const Played played = play(args, c.fromStandardInput ? c.script : std::string());
        ASSERT_TRUE(recorder.waitForTail(400));
        recorder.stop();

        EXPECT_TRUE(played.exited);
        EXPECT_EQ(played.status, 0) << played.err;
        EXPECT_EQ(played.out, "Zeile 1: rem\nZeile 2: tone\nZeile 3: end\n");
        EXPECT_EQ(played.err, "");
        const ToneAnalysis tone = analyseTone(recorder.samples(), PulseRecorder::kRate);
        ASSERT_TRUE(tone.found) << "nothing reached the sink";
        EXPECT_NEAR(tone.frequency, c.frequency, c.frequency * 0.002);
        EXPECT_NEAR(tone.seconds, expected, 0.05);
        EXPECT_LT(tone.longestDropout, 0.005);
    }
}

// Ctrl+C or SIGTERM stops the sound at once and ends the program with 128 + the signal.
TEST(PlayCommand, ASignalStopsTheSoundAtOnce) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        PulseServer server;
        ASSERT_TRUE(server.running()) << server.log();
        QTemporaryDir folder;
        const std::string script =
            writeScript(folder, "rem x\r\ntone 1000 20 0 0 80\r\ntone 500 5 0 0 80\r\nend\r\n");
        QElapsedTimer clock;
        clock.start();
        PulseRecorder recorder(clock);
        ASSERT_TRUE(recorder.start());
        qint64 signalledNs = 0;
        const Played played = play(
            {QString::fromStdString(script)}, {},
            [&](QProcess& process) {
                runUntil([] { return false; }, 300);
                signalledNs = clock.nsecsElapsed();
                ::kill(static_cast<pid_t>(process.processId()), signal);
            },
            &recorder);
        const qint64 endedNs = clock.nsecsElapsed();
        ASSERT_TRUE(recorder.waitForTail(500));
        recorder.stop();

        ASSERT_GT(signalledNs, 0) << "the tone was never heard: " << played.err;
        EXPECT_LT(endedNs - signalledNs, qint64{10'000'000'000})
            << "the tone had 19 s to go: the signal must end it";
        EXPECT_TRUE(played.exited);
        EXPECT_EQ(played.status, 128 + signal) << played.err;
        EXPECT_EQ(played.out, "Zeile 1: rem\nZeile 2: tone\n") << "the next line is not played";
        // Nothing is heard a moment after the signal (on the sink's pace: a block of the recording
        // that arrives late is no sound played late).
        const std::size_t quietFrom = recorder.frameAt(signalledNs + 300'000'000);
        ASSERT_LT(quietFrom, recorder.samples().size());
        const std::vector<std::int16_t> after(
            recorder.samples().begin() + static_cast<std::ptrdiff_t>(quietFrom), recorder.samples().end());
        EXPECT_FALSE(analyseTone(after, PulseRecorder::kRate).found);
    }
}

// --use-settings plays with the window's stored wave form; without it the stored settings are not
// read; an option given wins over them. A square wave spends nearly all its time at its two peaks.
TEST(PlayCommand, StoredSettingsOnlyWhenAskedFor) {
    PulseServer server; // also gives the test its own configuration folder
    ASSERT_TRUE(server.running()) << server.log();
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vestrel");
    QDir().mkpath(config);
    std::ofstream(config.toStdString() + "/Tovin Generator.conf")
        << "[General]\nFs=1\nBuffers=2\nBufferSize=2\nSoundQ=1\nWaveForm=1\nFlashscreenwhenfinished=0\n"
           "FreqSlider1=0\nDisableScreensaver=0\nPositiveOffset=0\n";
    QTemporaryDir folder;
    const std::string script = writeScript(folder, "tone 500 2 0 0 80\r\nend\r\n");
    const struct {
        QStringList options;
        bool square;
    } cases[] = {
        {{}, false},
        {{"--use-settings"}, true},
        {{"--use-settings", "--wave", "sine"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        QElapsedTimer clock;
        clock.start();
        PulseRecorder recorder(clock);
        ASSERT_TRUE(recorder.start());
        const Played played = play(QStringList{QString::fromStdString(script)} + c.options);
        ASSERT_TRUE(recorder.waitForTail());
        recorder.stop();
        EXPECT_EQ(played.status, 0) << played.err;
        const ToneAnalysis tone = analyseTone(recorder.samples(), PulseRecorder::kRate);
        ASSERT_TRUE(tone.found);
        int peak = 0;
        for (std::size_t i = tone.first; i <= tone.last; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(recorder.samples()[i])));
        std::size_t nearPeak = 0;
        for (std::size_t i = tone.first; i <= tone.last; ++i)
            nearPeak += std::abs(static_cast<int>(recorder.samples()[i])) > peak * 8 / 10 ? 1 : 0;
        const double share = static_cast<double>(nearPeak) / static_cast<double>(tone.last - tone.first + 1);
        if (c.square)
            EXPECT_GT(share, 0.7); // a sine's share is 0.41; the server's resampling rounds the edges
        else
            EXPECT_LT(share, 0.5);
    }
}

// A device that does not exist ends the play with the sound card's message and status 1.
TEST(PlayCommand, ADeviceThatCannotBeOpenedEndsWithTheSoundCardsMessage) {
    PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();
    QTemporaryDir folder;
    const std::string script = writeScript(folder, "tone 1000 1 0 0 80\r\ntone 1000 1 0 0 80\r\nend\r\n");
    const Played played =
        play({QString::fromStdString(script), QStringLiteral("--device"), QStringLiteral("nosuch")});
    EXPECT_TRUE(played.exited);
    EXPECT_EQ(played.status, 1);
    EXPECT_EQ(played.out, "Zeile 1: tone\n");
    EXPECT_NE(played.err.find("Soundcard Error! The system message returned by ALSA was:"), std::string::npos)
        << played.err;
}

// A script still coming on standard input (a pipe or a terminal) does not hold off Ctrl+C.
TEST(PlayCommand, ASignalWhileTheScriptIsAwaitedOnStandardInputEndsAtOnce) {
    app();
    QProcess process;
    process.start(QStringLiteral(TOVINATOR_PROGRAM), {QStringLiteral("--play"), QStringLiteral("-")});
    ASSERT_TRUE(process.waitForStarted(5000));
    // Signalled once it has its handler (however long a busy machine takes to start it), while
    // standard input stays open: a program that waited for the script would never end.
    ASSERT_TRUE(runUntil([&] { return catches(process.processId(), SIGINT); }, 30000));
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), "") << "no line was played";
    EXPECT_EQ(process.readAllStandardError().toStdString(), "");
}

// On a terminal the play shows its lines and, on one line written over between them, the time
// done and the script's known total; the progress is taken away before each line and at the end.
TEST(PlayCommand, ProgressBetweenTheLinesOnATerminal) {
    PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();
    QTemporaryDir folder;
    const std::string script = writeScript(folder, "tone 1000 2 0 0 80\r\ndelay 1\r\nend\r\n");
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::unsetenv("DISPLAY");
        ::execl(TOVINATOR_PROGRAM, TOVINATOR_PROGRAM, "--play", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    std::string shown;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    // The terminal turns each line end into CR LF.
    EXPECT_EQ(shown.find("Zeile 1: tone\r\n\r0:00 / 0:03\x1b[K"), 0u) << shown;
    EXPECT_NE(shown.find("\r0:01 / 0:03\x1b[K"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r\x1b[KZeile 2: delay\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r0:02 / 0:03\x1b[K"), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - std::string("\r\x1b[KZeile 3: end\r\n").size()),
              "\r\x1b[KZeile 3: end\r\n")
        << shown;
}

// --levels prints each tone and sweep line's level; with --use-settings and a calibration of the
// device the meter's value as well, and the calibration's ceiling holds the level down, heard at the
// sink. Without --levels the lines are printed as ever (above).
TEST(PlayCommand, LevelsWithEachLineAndTheCeilingOfACalibration) {
    PulseServer server; // also gives the test its own configuration folder
    ASSERT_TRUE(server.running()) << server.log();
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Vestrel");
    QDir().mkpath(config);
    // The default device: 74 dB SPL at level 80, nothing above 80 dB SPL (level 86 for a sine).
    std::ofstream(config.toStdString() + "/Tovin Generator.conf")
        << "[General]\nFs=1\nBuffers=2\nBufferSize=2\nSoundQ=1\nWaveForm=0\nFlashscreenwhenfinished=0\n"
           "FreqSlider1=0\nDisableScreensaver=0\nPositiveOffset=0\nCalibration1Device=default\n"
           "Calibration1Unit=0\nCalibration1Reading=7400\nCalibration1Level=80\nCalibration1Frequency="
           "100000\n"
           "Calibration1Ceiling=8000\n";
    QTemporaryDir folder;
    const std::string script =
        writeScript(folder, "rem x\r\ntone 1000 1 0 0 80\r\ntone 1000 1 0 0 100\r\nend\r\n");

    const Played plain = play({QString::fromStdString(script), QStringLiteral("--levels")});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "Zeile 1: rem\nZeile 2: tone (-20,0 dBFS, RMS -23,0 dBFS)\n"
                         "Zeile 3: tone (0,0 dBFS, RMS -3,0 dBFS)\nZeile 4: end\n");

    QElapsedTimer clock;
    clock.start();
    PulseRecorder recorder(clock);
    ASSERT_TRUE(recorder.start());
    const Played calibrated =
        play({QString::fromStdString(script), QStringLiteral("--levels"), QStringLiteral("--use-settings")});
    ASSERT_TRUE(recorder.waitForTail());
    recorder.stop();
    EXPECT_EQ(calibrated.status, 0) << calibrated.err;
    EXPECT_EQ(calibrated.out,
              "Zeile 1: rem\nZeile 2: tone (-20,0 dBFS, RMS -23,0 dBFS, \u2248 74,0 dB SPL)\n"
              "Zeile 3: tone (-14,0 dBFS, RMS -17,0 dBFS, \u2248 80,0 dB SPL)\nZeile 4: end\n");
    // Level 100 was held at 86: no sample above 0.2 of full scale (-14 dBFS) reached the sink.
    int peak = 0;
    for (const std::int16_t s : recorder.samples())
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 32767 / 10) << "the tone was heard";
    EXPECT_LT(peak, 32767 / 5 + 400);
}
