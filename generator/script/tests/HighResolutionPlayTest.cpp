// tovinator --play at 24 and 32 bits and in floats, at 192000 samples/s, through a private PulseAudio
// server whose null sink is made at s32le and 192000 Hz, its monitor recorded at that format and rate:
// the tone arrives with the THD+N of the render. Prints the ALSA format as the server sees the
// stream (the sample format pactl reports for it).
#include "NoDisplay.h"
#include "PulseRecorder.h"
#include "PulseServer.h"
#include "SineFit.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace tovin::test;

namespace {

// The sample format of the server's first playing stream as pactl reports it, or "" while there is none.
std::string streamFormat() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(2000))
        return {};
    const std::string out = pactl.readAllStandardOutput().toStdString();
    const std::string key = "Sample Specification: ";
    const std::size_t at = out.find(key);
    if (at == std::string::npos)
        return {};
    return out.substr(at + key.size(), out.find('\n', at) - at - key.size());
}

struct Case {
    const char* resolution;
    const char* expectedFormat; // as the server names the format the ALSA plugin hands it
    double limit;               // the render's THD+N limit
};

TEST(HighResolutionPlay, ToneAt192000SamplesPerSecondKeepsTheRendersThdPlusN) {
    PulseServer server(true, QStringLiteral("format=s32le rate=192000"));
    ASSERT_TRUE(server.running()) << server.log();
    QTemporaryDir folder;
    const std::string script = folder.filePath(QStringLiteral("tone.tns")).toStdString();
    std::ofstream(script, std::ios::binary) << "tone 997 2 0 0 99\r\nend\r\n";

    for (const Case& c : {Case{"24", "s24le 1ch 192000Hz", -140.0}, Case{"32", "s32le 1ch 192000Hz", -148.0},
                          Case{"float", "float32le 1ch 192000Hz", -148.0}}) {
        SCOPED_TRACE(c.resolution);
        QElapsedTimer clock;
        clock.start();
        PulseRecorder recorder(clock, 10, 1, PulseRecorder::Wide{192000});
        ASSERT_TRUE(recorder.start()) << server.log();
        QProcess play;
        play.setProcessEnvironment(environmentWithoutDisplay());
        play.start(QStringLiteral(TOVINATOR_PROGRAM),
                   {QStringLiteral("--play"), QString::fromStdString(script), QStringLiteral("--resolution"),
                    QString::fromLatin1(c.resolution), QStringLiteral("--bandwidth"),
                    QStringLiteral("96000")});
        std::string stream;
        runUntil(
            [&] {
                if (stream.empty())
                    stream = streamFormat();
                return play.state() == QProcess::NotRunning;
            },
            30000);
        ASSERT_EQ(play.state(), QProcess::NotRunning);
        EXPECT_EQ(play.exitCode(), 0) << play.readAllStandardError().toStdString();
        runUntil([] { return false; }, 200); // the last of the tone reaches the recording
        recorder.stop();
        EXPECT_EQ(stream, c.expectedFormat);

        const std::vector<std::int32_t>& s = recorder.wideSamples();
        std::size_t first = 0;
        while (first < s.size() && std::abs(static_cast<double>(s[first])) < 0x1p28)
            ++first;
        const std::size_t from = first + 192000 / 5;
        constexpr std::size_t kPoints = 1 << 17;
        ASSERT_GT(s.size(), from + kPoints) << "no tone recorded";
        std::vector<double> x;
        for (std::size_t i = from; i < from + kPoints; ++i)
            x.push_back(s[i] * 0x1p-31);
        const double thd = thdPlusN(x, 997.0 / 192000.0);
        std::printf("--play %-5s bit at 192000 samples/s, stream %s, sink s32le: THD+N %.1f dB\n",
                    c.resolution, stream.c_str(), thd);
        EXPECT_LE(thd, c.limit);
    }
}

} // namespace
