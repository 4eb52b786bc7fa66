// tovinator --play through PipeWire as today's desktops run it (pipewire, wireplumber and
// pipewire-pulse, testing/PipeWireServer.h): the stream as PipeWire lists it, reached through the
// PulseAudio plugin and, where it is installed, PipeWire's own ALSA plugin; a tone heard whole at
// its frequency after the sink had suspended.
#include "NoDisplay.h"
#include "PipeWireServer.h"
#include "PulseRecorder.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace tovin::test;

namespace {

class PipeWirePlay : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()) << server.log(); }

    std::string script(const std::string& bytes) {
        const std::string path = m_folder.filePath(QStringLiteral("p.tns")).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Starts --play with `args` and `environment` added to this process's own.
    void start(QProcess& process, const QStringList& args, const QProcessEnvironment& environment = {}) {
        QProcessEnvironment env = environmentWithoutDisplay();
        for (const QString& name : environment.keys())
            env.insert(name, environment.value(name));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TOVINATOR_PROGRAM), QStringList{QStringLiteral("--play")} + args);
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    static void finish(QProcess& process) {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }

    PipeWireServer server;
    QTemporaryDir m_folder;
};

// What PipeWire has for the stream of a playing --play: the program's name, the role "Test" (the
// PipeWire spelling of PulseAudio's "test") and the icon, whichever way ALSA reaches PipeWire; a
// role the user gives the program wins.
TEST_F(PipeWirePlay, TheStreamCarriesTheProgramsNameRoleAndIcon) {
    const std::string looping = script("tone 440 1 0 0 60\r\nrepeat\r\n");
    struct Case {
        const char* what;
        QString device;
        QProcessEnvironment user;
        QString role;
    };
    QProcessEnvironment pulseRole, pipewireRole;
    pulseRole.insert(QStringLiteral("PULSE_PROP_media.role"), QStringLiteral("music"));
    pipewireRole.insert(QStringLiteral("PIPEWIRE_PROPS"), QStringLiteral("{ media.role = \"Music\" }"));
    std::vector<Case> cases = {
        {"the PulseAudio plugin into pipewire-pulse", "default", {}, "Test"},
        {"a role of the user's own, through pipewire-pulse", "default", pulseRole, "Music"}};
    if (server.hasPipeWireAlsaPlugin()) {
        cases.push_back({"PipeWire's ALSA plugin", "tovin_pipewire", {}, "Test"});
        cases.push_back({"a role of the user's own, through PipeWire's ALSA plugin", "tovin_pipewire",
                         pipewireRole, "Music"});
    } else {
        std::cout
            << "[ skipped  ] PipeWire's ALSA plugin is not installed (set TOVIN_PIPEWIRE_ALSA_PLUGIN to its "
               "file to include it)\n";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess process;
        start(process, {QString::fromStdString(looping), QStringLiteral("--device"), c.device}, c.user);
        std::vector<QVariantMap> streams;
        ASSERT_TRUE(runUntil(
            [&] {
                streams = PipeWireServer::playbackStreams();
                return streams.size() == 1 && streams[0].contains(QStringLiteral("media.role"));
            },
            10000))
            << process.readAllStandardError().toStdString() << server.log();
        const QVariantMap& props = streams[0];
        EXPECT_EQ(props.value(QStringLiteral("application.name")).toString(),
                  QStringLiteral("Tovin Generator"));
        EXPECT_EQ(props.value(QStringLiteral("media.role")).toString(), c.role);
        EXPECT_EQ(props.value(QStringLiteral("application.icon-name")).toString(),
                  QStringLiteral("org.vestrel.Tovinator"));
        finish(process);
        EXPECT_TRUE(runUntil([] { return PipeWireServer::playbackStreams().empty(); }, 5000));
    }
}

// The sink suspends after an idle second; a tone that wakes it is heard whole: its first and last
// samples, at its frequency, without a dropout. The recorder is passive, so it does not keep the sink
// awake itself.
TEST_F(PipeWirePlay, AToneThatWakesASuspendedSinkIsHeardWhole) {
    const std::string tone = script("tone 1000 1 0 0 80 \r\nend\r\n");
    QElapsedTimer clock;
    clock.start();
    PulseRecorder recorder(clock, 5);
    recorder.recordPassively();
    ASSERT_TRUE(recorder.start());
    for (const QStringList& buffers :
         {QStringList{}, QStringList{QStringLiteral("--buffers"), QStringLiteral("2"),
                                     QStringLiteral("--buffer-size"), QStringLiteral("4096")}}) {
        SCOPED_TRACE(buffers.isEmpty() ? "first-start buffers" : "smallest buffers");
        ASSERT_TRUE(runUntil([] { return PipeWireServer::sinkState() == "SUSPENDED"; }, 10000))
            << PipeWireServer::sinkState();
        const std::size_t before = recorder.samples().size();
        QProcess process;
        start(process, QStringList{QString::fromStdString(tone), QStringLiteral("--exact-length")} + buffers);
        ASSERT_TRUE(runUntil([&] { return process.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        // The tail: a passive recording has no pace of its own to tell when all of the sound has come
        // (the sink's idle second before it sleeps is not always recorded), so the wait is for the
        // tone to be there whole, with a bound after which the checks below say what is missing.
        const auto heardSoFar = [&] {
            return std::vector<std::int16_t>(recorder.samples().begin() + static_cast<std::ptrdiff_t>(before),
                                             recorder.samples().end());
        };
        runUntil([&] { return analyseTone(heardSoFar(), PulseRecorder::kRate).seconds >= 0.9995; }, 10000);
        ASSERT_TRUE(runUntil([] { return PipeWireServer::sinkState() == "SUSPENDED"; }, 10000))
            << PipeWireServer::sinkState();
        const std::vector<std::int16_t> heard = heardSoFar();
        const ToneAnalysis a = analyseTone(heard, PulseRecorder::kRate);
        ASSERT_TRUE(a.found) << "nothing reached the sink";
        std::cout << "[ figures  ] " << a.seconds << " s at " << a.frequency << " Hz, longest dropout "
                  << a.longestDropout * 1000 << " ms\n";
        // 44100 samples; the silence threshold leaves out the few samples near zero at either end.
        EXPECT_NEAR(a.seconds, 1.0, 0.0005);
        EXPECT_NEAR(a.frequency, 1000.0, 0.5);
        EXPECT_LT(a.longestDropout, 0.002);
    }
}

} // namespace
