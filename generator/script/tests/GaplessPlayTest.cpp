// Gapless scripts as users hear them: tovinator --play as its own process, through a private
// PulseAudio server whose null sink's monitor is recorded at low latency. The gaps between tone
// lines and the length of a delay line, with the option on and off, at the first-start buffers and
// the smallest ones; each line's label printed when its sound begins. The same joins through a
// private PipeWire.
#include "NoDisplay.h"
#include "PipeWireServer.h"
#include "PulseRecorder.h"
#include "PulseServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace tovin::test;

namespace {

const char* const kScript = "rem g\r\ntone 1000 1 0 0 80 \r\ntone 1500 1 0 0 80 \r\n"
                            "tone 700 1 0 0 80 \r\ndelay 1\r\ntone 1000 1 0 0 80 \r\nend\r\n";

struct Quiet {
    double at;      // seconds after the first sound
    double seconds; // how long
};

// The quiet stretches longer than 1 ms between the first and the last sound of a recording. A sine
// at level 80 is quiet for well under 1 ms around each zero crossing.
std::vector<Quiet> quietStretches(const std::vector<std::int16_t>& s, std::size_t& first, std::size_t& last) {
    constexpr int kThreshold = 1000;
    constexpr std::size_t kShortest = PulseRecorder::kRate / 1000;
    std::vector<Quiet> quiet;
    bool found = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) > kThreshold) {
            first = found ? first : i;
            found = true;
            last = i;
        }
    }
    if (!found)
        return quiet;
    std::size_t run = 0;
    for (std::size_t i = first; i <= last; ++i) {
        if (std::abs(s[i]) <= kThreshold) {
            ++run;
            continue;
        }
        if (run > kShortest)
            quiet.push_back({static_cast<double>(i - run - first) / PulseRecorder::kRate,
                             static_cast<double>(run) / PulseRecorder::kRate});
        run = 0;
    }
    return quiet;
}

struct Heard {
    int status = -1;
    std::vector<std::string> lines;    // standard output, line by line
    std::vector<qint64> lineNs;        // when each line arrived, on the recorder's clock
    std::vector<Quiet> quiet;          // inside the sound
    double seconds = 0;                // first to last sound
    qint64 firstSoundNs = 0;           // when the first sound's block arrived
    std::vector<std::int16_t> samples; // the recording
    std::vector<PulseRecorder::Block> blocks;
    std::string err;
};

// Through `Server`: PulseServer or PipeWireServer.
template <typename Server> Heard playAndRecord(const std::string& script, const QStringList& options) {
    Heard heard;
    Server server;
    if (!server.running()) {
        ADD_FAILURE() << server.log();
        return heard;
    }
    QElapsedTimer clock;
    clock.start();
    PulseRecorder recorder(clock, 5);
    if (!recorder.start()) {
        ADD_FAILURE() << "cannot record";
        return heard;
    }
    QProcess process;
    process.setProcessEnvironment(environmentWithoutDisplay());
    QByteArray pending;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        pending += process.readAllStandardOutput();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            heard.lines.push_back(pending.left(end).toStdString());
            heard.lineNs.push_back(clock.nsecsElapsed());
            pending.remove(0, end + 1);
        }
    });
    process.start(QStringLiteral(TOVINATOR_PROGRAM),
                  QStringList{QStringLiteral("--play"), QString::fromStdString(script)} + options);
    runUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
    if (!recorder.waitForTail(400))
        ADD_FAILURE() << "the recording stopped";
    recorder.stop();
    heard.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    heard.err = process.readAllStandardError().toStdString();
    std::size_t first = 0, last = 0;
    heard.quiet = quietStretches(recorder.samples(), first, last);
    heard.seconds = static_cast<double>(last - first + 1) / PulseRecorder::kRate;
    for (const PulseRecorder::Block& block : recorder.blocks()) {
        if (block.endSample > first) {
            heard.firstSoundNs = block.arrivedNs;
            break;
        }
    }
    heard.samples = recorder.samples();
    heard.blocks = recorder.blocks();
    return heard;
}

std::string describe(const std::vector<Quiet>& quiet) {
    std::string text;
    for (const Quiet& q : quiet)
        text += " " + std::to_string(static_cast<int>(q.seconds * 1000 + 0.5)) + " ms at " +
                std::to_string(q.at).substr(0, 5) + " s;";
    return text.empty() ? " none" : text;
}

// What is heard of kScript: its lines printed, the delay at least its length and, gapless, no gap
// where one line meets the next, the delay exactly its length and the whole as long as the render.
void expectHeard(const Heard& heard, bool gapless, const std::string& name) {
    ASSERT_EQ(heard.status, 0) << heard.err;
    EXPECT_EQ(heard.lines,
              (std::vector<std::string>{"Zeile 1: rem", "Zeile 2: tone", "Zeile 3: tone", "Zeile 4: tone",
                                        "Zeile 5: delay", "Zeile 6: tone", "Zeile 7: end"}));
    std::cout << "[ figures  ] " << name << ": quiet stretches:" << describe(heard.quiet) << " sound "
              << heard.seconds << " s\n";
    ASSERT_FALSE(heard.quiet.empty()) << "the delay must be heard";
    // The longest quiet stretch is the delay.
    const auto delay = std::max_element(heard.quiet.begin(), heard.quiet.end(),
                                        [](const Quiet& a, const Quiet& b) { return a.seconds < b.seconds; });
    EXPECT_GE(delay->seconds, 0.995);
    if (!gapless)
        return;
    // A dropout inside a tone is the busy machine's (it happens with the option off too);
    // a gap where one line meets the next is the switching's. Dropouts shift what follows.
    double shift = 0;
    for (auto q = heard.quiet.begin(); q != heard.quiet.end(); ++q) {
        const double at = q->at - shift;
        if (q == delay) {
            EXPECT_NEAR(at, 3.0, 0.005);
            continue;
        }
        for (const double boundary : {1.0, 2.0})
            EXPECT_TRUE(std::abs(at - boundary) > 0.02 || q->seconds <= 0.005)
                << "a gap of " << q->seconds * 1000 << " ms at " << boundary << " s";
        shift += q->seconds;
    }
    EXPECT_NEAR(delay->seconds, 1.0, 0.005);
    EXPECT_NEAR(heard.seconds - shift, 5.0, 0.005);
}

class GaplessPlay : public ::testing::Test {
protected:
    std::string write(const std::string& bytes) {
        const std::string path = m_folder.filePath(QStringLiteral("g.tns")).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    QTemporaryDir m_folder;
};

// Three tone lines, a delay of 1 s and a fourth tone, each tone exactly 1 s long (--exact-length,
// so the render has no silence of its own between them). With --gapless the tones follow each
// other with no gap over 5 ms and the delay is 1 s within 5 ms; the whole lasts as the render does.
// Without it, the figures of today's switching are printed (measured, not asserted: the gaps are
// the sound server's timing), and the delay is never shorter than its length.
TEST_F(GaplessPlay, TonesFollowWithoutAGapAndADelayIsItsLength) {
    const std::string script = write(kScript);
    const struct {
        const char* name;
        QStringList buffers;
    } sizes[] = {{"first-start buffers (4 x 16384 bytes)", {}},
                 {"smallest buffers (2 x 4096 bytes)", {"--buffers", "2", "--buffer-size", "4096"}},
                 // Two channels: a buffer holds twice the bytes, and the next line must still fit
                 // the open device.
                 {"stereo, first-start buffers", {"--stereo"}},
                 {"stereo, smallest buffers", {"--stereo", "--buffers", "2", "--buffer-size", "4096"}}};
    for (const auto& size : sizes) {
        for (const bool gapless : {false, true}) {
            SCOPED_TRACE(std::string(size.name) + (gapless ? ", gapless" : ", as by default"));
            QStringList options = QStringList{"--exact-length"} + size.buffers;
            if (gapless)
                options << "--gapless";
            const Heard heard = playAndRecord<PulseServer>(script, options);
            expectHeard(heard, gapless, std::string(size.name) + (gapless ? ", --gapless" : ", default"));
        }
    }
}

// The same script gapless through PipeWire, where the sound server's steps are its quantum.
TEST_F(GaplessPlay, ThroughPipeWireTonesFollowWithoutAGap) {
    const std::string script = write(kScript);
    for (const QStringList& buffers :
         {QStringList{}, QStringList{"--buffers", "2", "--buffer-size", "4096"}}) {
        const std::string name =
            buffers.isEmpty() ? "PipeWire, first-start buffers" : "PipeWire, smallest buffers";
        SCOPED_TRACE(name);
        const Heard heard =
            playAndRecord<PipeWireServer>(script, QStringList{"--exact-length", "--gapless"} + buffers);
        expectHeard(heard, true, name + ", --gapless");
    }
}

// A first line shorter than the output's buffers hold: the device starts with less than a full
// ring, and the next lines must still follow without a gap, at every buffer setting (a tone of
// 1 s is 22050 samples here; the rows go from a ring of a fifth of it to one six times as long,
// and from a last buffer of a tone that is a fraction of a buffer to one that holds all of it).
TEST_F(GaplessPlay, AShortFirstLineIsJoinedWithoutAGapAtEveryBufferSetting) {
    const std::string script =
        write("tone 1000 1 0 0 80 \r\ntone 700 1 0 0 80 \r\ntone 1500 1 0 0 80 \r\nend\r\n");
    const struct {
        const char* buffers;
        const char* size;
    } settings[] = {{"4", "16384"}, {"2", "4096"},  {"3", "8192"},
                    {"2", "32768"}, {"3", "64536"}, {"4", "64536"}};
    for (const auto& s : settings) {
        SCOPED_TRACE(std::string(s.buffers) + " x " + s.size + " bytes");
        const Heard heard = playAndRecord<PulseServer>(
            script, {"--gapless", "--exact-length", "--buffers", s.buffers, "--buffer-size", s.size});
        ASSERT_EQ(heard.status, 0) << heard.err;
        std::cout << "[ figures  ] " << s.buffers << " x " << s.size
                  << " bytes: quiet stretches:" << describe(heard.quiet) << " sound " << heard.seconds
                  << " s\n";
        double quiet = 0;
        for (const Quiet& q : heard.quiet) {
            EXPECT_LE(q.seconds, 0.005) << "a gap of " << q.seconds * 1000 << " ms at " << q.at << " s";
            quiet += q.seconds;
        }
        EXPECT_NEAR(heard.seconds - quiet, 3.0, 0.005);
    }
}

// A render is gapless already: --gapless changes no byte of it.
TEST_F(GaplessPlay, ARenderIsTheSameWithTheOption) {
    const std::string script = write("tone 1000 1 0 0 80 \r\ndelay 1\r\ntone 1500 1 0 0 80 \r\nend\r\n");
    const auto render = [&](const QStringList& options) {
        const QString out = m_folder.filePath(QStringLiteral("r%1.wav").arg(options.size()));
        QProcess process;
        process.start(QStringLiteral(TOVINATOR_PROGRAM), QStringList{QStringLiteral("--render"), out} +
                                                             options +
                                                             QStringList{QString::fromStdString(script)});
        process.waitForFinished(60000);
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray plain = render({});
    ASSERT_GT(plain.size(), 44);
    EXPECT_EQ(render({"--gapless"}), plain);
}

} // namespace
