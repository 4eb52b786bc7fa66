// --measure, --measure-stimulus and --analyze as users run them: the program as a process, a
// loopback through its own PulseAudio server, recordings made by SoX. Prints the figures.
#include "EventLoop.h"
#include "PulseServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tovin {
namespace {

// A status of -1 stands for a run that crashed, so a test that expects 0, 1 or 2 cannot mistake a
// crash for an exit code.
struct ProgramRun {
    int status = -1;
    QString out, err;
};

// Blocks until the program has ended. `whileRunning` is called in between with the live process,
// so a test can signal it by its process id. The checks are EXPECT because gtest's ASSERT macros
// return without a value and do not compile in a function that returns one.
ProgramRun tovinator(const QStringList& args, const std::function<void(QProcess&)>& whileRunning = {}) {
    QProcess p;
    p.start(TOVINATOR_PROGRAM, args);
    EXPECT_TRUE(p.waitForStarted(5000));
    if (whileRunning)
        whileRunning(p);
    EXPECT_TRUE(p.waitForFinished(120000)) << args.join(' ').toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Without dither, so that silence stays digital silence.
int sox(const QStringList& args) {
    // QProcess::execute waits for SoX and gives -2 if it could not be started and -1 if it
    // crashed, so comparing with 0 also catches a machine without SoX.
    return QProcess::execute("sox", QStringList{"-V1", "-D"} + args);
}

// The program's own message line begins with `text` (a toolkit's note may come before it).
bool says(const QString& errors, const QString& text) {
    // The first test covers a message on the very first line, the second one on a later line. Text
    // found in the middle of a line does not count.
    return errors.startsWith("tovinator: " + text) || errors.contains("\ntovinator: " + text);
}

// The levels of a response CSV, after its one header line.
std::vector<std::pair<double, double>> csvLevels(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    // Skipping empty parts drops the piece after the last newline, which would otherwise count as
    // a row with one field.
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    std::vector<std::pair<double, double>> levels;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == 0) {
            EXPECT_TRUE(lines[i].startsWith("# ")) << lines[i].toStdString();
            continue;
        }
        const QStringList fields = lines[i].split(',');
        // A decimal comma in the file would show up here as extra fields. The third field is only
        // counted, not returned.
        EXPECT_EQ(fields.size(), 3) << lines[i].toStdString();
        levels.emplace_back(fields[0].toDouble(), fields[1].toDouble());
    }
    return levels;
}

// gtest builds a new fixture for each test, so every test starts with an empty folder of its own,
// which is removed with the fixture.
class MeasureCommand : public ::testing::Test {
protected:
    QString file(const char* name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(MeasureCommand, ALoopbackIsMeasuredFromTheCommandLine) {
    test::PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();
    ASSERT_TRUE(server.addLoopbackSink("measure", 48000));
    const ProgramRun run =
        tovinator({"--measure", file("loop.csv"), "--device", "measure_out", "--capture", "measure_in",
                   "--seconds", "2", "--plot", file("loop.png"), "--distortion", file("loop-h.csv")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    std::printf("%s", run.out.toStdString().c_str());
    // The pattern is anchored to the start of the output, so the latency has to be the first line.
    // Its sign is optional because the figure may come out negative.
    EXPECT_TRUE(
        QRegularExpression("^Latenz: -?\\d+ Abtastwerte = -?\\d+,\\d ms\\n").match(run.out).hasMatch())
        << run.out.toStdString();
    // A loopback may distort too little to give a figure, so the line may name either a level with
    // its percentage or the -140 dB floor.
    EXPECT_TRUE(run.out.contains(
        QRegularExpression("\\nH2 bei 1 kHz: (-\\d+,\\d dB \\(\\d+,\\d+ %\\)|unter -140 dB)\\n")));
    EXPECT_TRUE(run.out.contains("\nRauschpegel vor dem Sweep: "));
    const auto levels = csvLevels(file("loop.csv"));
    ASSERT_EQ(levels.size(), 480u);
    // Holds the largest deviation in either direction: levels of 0.04 and -0.07 dB give 0.07,
    // which passes the limit of 0.1 below.
    double worst = 0;
    for (const auto& [f, db] : levels)
        worst = std::max(worst, std::abs(db));
    std::printf("--measure loopback: %.0f to %.0f Hz within %.4f dB of flat\n", levels.front().first,
                levels.back().first, worst);
    EXPECT_LT(worst, 0.1);
    // A missing or unreadable PNG loads as a null image, whose size is not 960 by 640, so this
    // also checks that the plot was written.
    EXPECT_EQ(QImage(file("loop.png")).size(), QSize(960, 640));
    EXPECT_TRUE(QFile::exists(file("loop-h.csv")));
}

// The process stopped for a moment while it plays and records, as on a machine that stalls: the
// output runs dry (the sound server keeps what the capture device records), and the measurement
// says so instead of writing a response.
TEST_F(MeasureCommand, DroppedSamplesAreReportedAndNothingIsWritten) {
    test::PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();
    ASSERT_TRUE(server.addLoopbackSink("measure", 48000));
    const ProgramRun run = tovinator({"--measure", file("lost.csv"), "--device", "measure_out", "--capture",
                                      "measure_in", "--seconds", "3"},
                                     [](QProcess& p) {
                                         // Once the sweep plays into the sink, well into it.
                                         const auto playing = [] {
                                             // In its short form pactl prints one line for each
                                             // stream playing into a sink, so empty output means
                                             // that the program has not begun to play.
                                             QProcess list;
                                             list.start("pactl", {"list", "short", "sink-inputs"});
                                             list.waitForFinished(2000);
                                             return !list.readAllStandardOutput().trimmed().isEmpty();
                                         };
                                         EXPECT_TRUE(test::runUntil(playing, 20000));
                                         // The condition never holds, so this only lets 1.2 s pass
                                         // and its result is ignored. With a sweep of 3 s the stop
                                         // then falls inside the sound and not at its edge.
                                         test::runUntil([] { return false; }, 1200);
                                         ::kill(static_cast<pid_t>(p.processId()), SIGSTOP);
                                         // The process stays stopped for this long. SIGSTOP cannot
                                         // be caught, and without the SIGCONT that follows
                                         // tovinator() would wait out its 120 s.
                                         test::runUntil([] { return false; }, 1500);
                                         ::kill(static_cast<pid_t>(p.processId()), SIGCONT);
                                     });
    std::printf("%s", run.err.toStdString().c_str());
    EXPECT_EQ(run.status, 1);
    // Either word will do: the test asks that lost samples are named, not on which side they were
    // lost.
    EXPECT_TRUE(run.err.contains("(Überlauf)") || run.err.contains("(Unterlauf)")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("es wurde nichts geschrieben"));
    EXPECT_FALSE(QFile::exists(file("lost.csv")));
}

TEST_F(MeasureCommand, AStimulusFilteredBySoxIsAnalysedWithItsDelay) {
    // --seconds is the length of the sweep, so the analyses below are given the same 2 s as this
    // stimulus.
    const ProgramRun written = tovinator({"--measure-stimulus", file("stim.wav"), "--seconds", "2"});
    ASSERT_EQ(written.status, 0) << written.err.toStdString();
    EXPECT_TRUE(written.out.startsWith("Stimulus: ")) << written.out.toStdString();
    // Both passes write the same rec.wav and rec.csv, so what is left for the division after the
    // loop is the 24-bit recording and its response.
    for (const char* bits : {"16", "24"}) {
        // SoX applies the effects in the order given: the two filters shape the sweep, then pad
        // puts 0.1234 s of silence in front, which is the delay to be found.
        ASSERT_EQ(sox({file("stim.wav"), "-b", bits, file("rec.wav"), "highpass", "200", "lowpass", "5000",
                       "pad", "0.1234"}),
                  0);
        const ProgramRun run = tovinator({"--analyze", file("rec.wav"), file("rec.csv"), "--seconds", "2"});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        std::printf("%s-bit recording: %s", bits, run.out.section('\n', 0, 0).toStdString().c_str());
        std::printf("\n");
        // 5924 samples at 48000 a second are 0.12342 s, printed as 123,4 ms. The text is compared
        // literally, so a latency one sample off fails.
        EXPECT_TRUE(run.out.startsWith("Latenz: 5924 Abtastwerte = 123,4 ms\n")) << run.out.toStdString();
        const auto levels = csvLevels(file("rec.csv"));
        ASSERT_EQ(levels.size(), 480u);
    }
    // Divided by itself, a response is flat.
    ASSERT_TRUE(QFile::copy(file("rec.csv"), file("ref.csv")));
    const ProgramRun divided = tovinator(
        {"--analyze", file("rec.wav"), file("div.csv"), "--seconds", "2", "--reference", file("ref.csv")});
    ASSERT_EQ(divided.status, 0) << divided.err.toStdString();
    for (const auto& [f, db] : csvLevels(file("div.csv")))
        EXPECT_NEAR(db, 0.0, 0.002) << f;
}

TEST_F(MeasureCommand, RecordingsThatCannotBeMeasuredAreRefusedAndWriteNothing) {
    ASSERT_EQ(tovinator({"--measure-stimulus", file("stim.wav"), "--seconds", "1"}).status, 0);
    {
        // An earlier result under the output's name shows that a refused run leaves an existing
        // file as it was, not merely that it creates none. The block closes the file, so its bytes
        // are on disk before the program runs.
        QFile old(file("old.csv"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("what was there\n");
    }
    // Each effect makes the 1 s stimulus unusable in one way: 12 dB of gain is a factor of about 4
    // and clips, a volume of 0 leaves only zeros (sox() adds no dither), and trim keeps 0.8 s of a
    // sweep that needs 1 s.
    const struct {
        QStringList effects;
        const char* reason;
    } cases[] = {
        {{"gain", "12"}, "Die Aufnahme ist übersteuert: "},
        {{"vol", "0"}, "Die Aufnahme ist still (nichts als Nullen): am Aufnahmegerät kommt nichts an"},
        {{"trim", "0", "0.8"}, "Die Aufnahme ist zu kurz: 0,80 s, allein der Sweep dauert 1,00 s"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(sox(QStringList{file("stim.wav"), file("bad.wav")} + c.effects), 0);
        const ProgramRun run = tovinator(
            {"--analyze", file("bad.wav"), file("old.csv"), "--seconds", "1", "--plot", file("bad.png")});
        std::printf("%s", run.err.toStdString().c_str());
        EXPECT_EQ(run.status, 1) << c.reason;
        // The reason has to open the program's message, while the note that nothing was written
        // may follow anywhere after it.
        EXPECT_TRUE(says(run.err, c.reason)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("; es wurde nichts geschrieben"));
        QFile old(file("old.csv"));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "what was there\n");
        EXPECT_FALSE(QFile::exists(file("bad.png")));
    }
}

// A WAV whose data would fill far more memory than any machine has (a sparse file of 4 GB):
// refused from its header alone.
TEST_F(MeasureCommand, ARecordingTooLongForTheMemoryIsRefusedBeforeItIsRead) {
    const std::string path = file("huge.wav").toStdString();
    {
        // The block closes the stream, so the header is in the file before resize_file extends it.
        std::ofstream out(path, std::ios::binary);
        const unsigned char header[44] = {'R', 'I', 'F',  'F',  0xFF, 0xFF, 0xFF, 0xFF, 'W',  'A',  'V',
                                          'E', 'f', 'm',  't',  ' ',  16,   0,    0,    0,    1,    0,
                                          1,   0,   0x80, 0xBB, 0,    0,    0,    0x77, 1,    0,    2,
                                          0,   16,  0,    'd',  'a',  't',  'a',  0xFF, 0xFF, 0xFF, 0xFF};
        out.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    // The added length reads as zeros. This overload throws if the file system refuses the size,
    // which fails the test here instead of leaving a small file to be analysed.
    std::filesystem::resize_file(path, 4'000'000'000ull);
    const ProgramRun run = tovinator({"--analyze", file("huge.wav"), file("huge.csv")});
    EXPECT_EQ(run.status, 1);
    // Only the words around the two amounts are compared, since the free memory differs from
    // machine to machine.
    EXPECT_TRUE(says(run.err, "Die Messung braucht etwa ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(" Speicher, frei sind nur ")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(file("huge.csv")));
}

TEST_F(MeasureCommand, BadCommandLinesWriteNothingAndExitWithTwo) {
    // The file names are relative and a.wav is never created, so these mistakes must be reported
    // from the command line alone, before an input is opened.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"--measure"}, "Die Ausgabedatei fehlt"},
        {{"--analyze", "a.wav"}, "Die Ausgabedatei fehlt"},
        {{"--measure", "x.csv", "--level", "101"},
         "Ungültiger Wert '101' für --level: erlaubt sind ganze Zahlen von 0 bis 100"},
        {{"--measure", "x.csv", "--seconds", "0"},
         "Ungültiger Wert '0' für --seconds: erlaubt sind ganze Sekunden von 1 bis 60"},
        {{"--measure", "x.csv", "--bandwidth", "1000"},
         "Ungültiger Wert '1000' für --bandwidth: erlaubt sind 5512.5|11025|22050|24000|48000"},
        {{"--measure", "x.csv", "--smoothing", "1/12"},
         "Ungültiger Wert '1/12' für --smoothing: erlaubt sind none, 1/6 und 1/3"},
        {{"--measure", "x.csv", "--wave", "sine"}, "Unbekannte Option --wave"},
        {{"--analyze", "a.wav", "x.csv", "--capture", "hw:0"}, "Unbekannte Option --capture"},
        {{"--measure-stimulus", "s.wav", "--plot", "p.png"}, "Unbekannte Option --plot"},
        {{"--measure", "x.csv", "--plot"}, "Die Option --plot braucht einen Wert"},
        {{"--analyze", "x.csv", "x.csv"},
         "Die Ausgabedatei \"x.csv\" ist die Aufnahme selbst; es wurde nichts geschrieben"},
        {{"--measure", "x.csv", "--distortion", "x.csv"}, "Zwei Ausgaben in dieselbe Datei \"x.csv\""},
    };
    for (const auto& c : cases) {
        QProcess p;
        // The runs start in the test's folder, so an x.csv written by mistake would land where the
        // check after the loop sees it. tovinator() sets no working directory, hence the separate
        // process.
        p.setWorkingDirectory(m_dir.path());
        p.start(TOVINATOR_PROGRAM, c.args);
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // A faulty command line ends with 2, whereas a measurement that is refused or fails ends
        // with 1 in the tests above.
        EXPECT_EQ(p.exitCode(), 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(says(err, c.message)) << err.toStdString();
    }
    // One look after all the cases is enough, because nothing removes files between the runs.
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
    for (const char* command : {"--measure", "--measure-stimulus", "--analyze"}) {
        const ProgramRun help = tovinator({command, "--help"});
        EXPECT_EQ(help.status, 0);
        // The space after the command matters: without it the help of --measure-stimulus would
        // also pass for that of --measure.
        EXPECT_TRUE(help.out.startsWith(QString("Aufruf: tovinator ") + command + " "))
            << help.out.toStdString();
    }
}

} // namespace
} // namespace tovin
