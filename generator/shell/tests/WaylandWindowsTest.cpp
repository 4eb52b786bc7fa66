// The windows on Wayland, on a private weston (testing/WaylandCompositor.h) as the compositor shows
// them: the splash fades by painting, the flash covers the whole screen, the slider window opens
// where the compositor puts it, and Ctrl+X, the close button and SIGTERM end the window with its
// settings written, all without a warning of the toolkit. Then the program itself: a script on its
// command line, the flash ending by itself, and SIGTERM, with nothing on standard error.
#include "ShellTestSupport.h"

#include "PulseServer.h"
#include "SessionEnd.h"
#include "Startup.h"
#include "TfrmFlash.h"
#include "TfrmFrequencySlider.h"
#include "TfrmStartSplash.h"
#include "WaylandCompositor.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QWindow>

#include <csignal>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace tovin::testing {
namespace {

using test::WaylandCompositor;

// Every message of the toolkit above debug level: on Wayland none is expected.
std::mutex g_messagesLock;
std::vector<std::string> g_messages;
void keepMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    const std::lock_guard lock(g_messagesLock);
    g_messages.push_back(text.toStdString());
}
std::vector<std::string> takeMessages() {
    const std::lock_guard lock(g_messagesLock);
    return std::exchange(g_messages, {});
}

// The share of the screen that is exactly `colour`.
double shareOf(const QImage& shot, QRgb colour) {
    if (shot.isNull())
        return 0;
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    qint64 same = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            same += (line[x] & 0xFFFFFFu) == (colour & 0xFFFFFFu);
    }
    return static_cast<double>(same) / (static_cast<double>(image.width()) * image.height());
}

class OnWayland : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (compositor) // the program's tests below share it
            return;
        compositor = new WaylandCompositor;
        if (!compositor->running())
            return;
        qunsetenv("DISPLAY");
        qputenv("WAYLAND_DISPLAY", compositor->socket().toUtf8());
        qputenv("QT_QPA_PLATFORM", "wayland");
        qInstallMessageHandler(keepMessage);
        ensureApplication();
    }
    void SetUp() override {
        if (!compositor->running())
            GTEST_SKIP() << "weston did not start: " << compositor->log().toStdString();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
        takeMessages();
    }
    void TearDown() override { EXPECT_EQ(takeMessages(), std::vector<std::string>{}); }

    static inline WaylandCompositor* compositor = nullptr;
};

// The window's own opacity stays untouched; the picture is painted at each step's opacity instead.
TEST_F(OnWayland, TheSplashFadesByPainting) {
    TfrmStartSplash splash;
    splash.show();
    std::vector<int> painted, expected;
    SplashTiming timing;
    timing.setOpacity = [&](int alpha) {
        splash.setOpacity(alpha);
        expected.push_back(alpha);
    };
    // The panel's middle is opaque in the picture: its alpha is the step's.
    timing.wait = [&](int) {
        QCoreApplication::processEvents();
        painted.push_back(qAlpha(splash.imgSplash->pixmap().toImage().pixel(250, 150)));
    };
    timing.repaint = [&] { splash.repaint(); };
    splash::fadeIn(timing);
    splash::fadeOut(timing);
    ASSERT_EQ(painted.size(), expected.size());
    for (std::size_t i = 0; i < painted.size(); ++i)
        EXPECT_NEAR(painted[i], expected[i], 1) << "step " << i;
    EXPECT_EQ(splash.windowOpacity(), 1.0);
}

// Each of the six colours covers the whole screen, the shell's panel too.
TEST_F(OnWayland, TheFlashCoversTheScreen) {
    TfrmFlash flash;
    std::vector<double> covered;
    flash.wait = [&](int) {
        const QRgb colour = flash.colour().rgb();
        double share = 0;
        waitFor([&] { return (share = shareOf(compositor->screenshot(), colour)) > 0.999; }, 5000);
        covered.push_back(share);
    };
    flash.flash();
    EXPECT_EQ(covered, std::vector<double>(6, 1.0));
    EXPECT_FALSE(flash.isVisible());
    EXPECT_TRUE(waitFor([&] { return shareOf(compositor->screenshot(), qRgb(255, 255, 255)) < 0.5; }, 5000));
}

struct Started {
    std::unique_ptr<GeneratorStartup> startup;
    TfrmGenerator* main = nullptr;
};

Started startWindows() {
    StartupOptions options;
    options.makeBackend = [] { return std::make_unique<OfflineSink>(); };
    options.devices = [] { return std::vector<PlaybackDevice>{}; };
    options.sleep = [](int) {};
    options.showSplash = false;
    options.makeScreenSaverBus = [] { return std::unique_ptr<ScreenSaverBus>(); };
    Started s;
    s.startup = std::make_unique<GeneratorStartup>(QStringList{}, std::move(options));
    s.startup->createWindows();
    s.main = s.startup->mainWindow();
    s.main->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(s.main));
    return s;
}

// Ctrl+X, the frame's close button (drawn by the toolkit on weston, which sends the window a close
// request) and SIGTERM: the window closes and the settings are written.
TEST_F(OnWayland, EachWayOfClosingWritesTheSettings) {
    const struct {
        const char* what;
        std::function<void(TfrmGenerator&)> close;
    } ways[] = {
        {"Ctrl+X",
         [](TfrmGenerator& w) {
             // The headless compositor has no keyboard to give the window: the toolkit is told it
             // is active, as a keyboard's focus would.
             QApplication::setActiveWindow(&w);
             QTest::keyClick(&w, Qt::Key_X, Qt::ControlModifier);
         }},
        {"the close button", [](TfrmGenerator& w) { w.windowHandle()->close(); }},
        {"SIGTERM",
         [](TfrmGenerator& w) {
             closeAtSessionEnd(w);
             ASSERT_EQ(::raise(SIGTERM), 0);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        ConfigHome home;
        const QString file = home.path() + QStringLiteral("/Vestrel/Tovin Generator.conf");
        Started s = startWindows();
        s.main->ui().FSList->setCurrentIndex(2);
        way.close(*s.main);
        ASSERT_TRUE(waitFor([&] { return !s.main->isVisible(); }));
        EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("Fs").toString(), QStringLiteral("2"));
    }
    ::signal(SIGTERM, SIG_DFL);
}

// The slider window asks for the screen's top-left corner, which a Wayland client cannot choose: it
// opens where the compositor puts it, without a word.
TEST_F(OnWayland, TheSliderWindowOpensWhereTheCompositorPutsIt) {
    Started s = startWindows();
    s.main->ui().FreqSlider1->trigger();
    TfrmFrequencySlider* slider = s.startup->frequencySlider();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(slider));
    EXPECT_TRUE(s.main->ui().FreqSlider1->isChecked());
    slider->windowHandle()->close(); // its close button
    EXPECT_TRUE(waitFor([&] { return !slider->isVisible(); }));
    EXPECT_FALSE(s.main->ui().FreqSlider1->isChecked());
}

// The program itself, as a user starts it on a Wayland desktop, with its own configuration folder
// and a private PulseAudio server.
class ProgramOnWayland : public OnWayland {
protected:
    void SetUp() override {
        OnWayland::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(sound.running()) << sound.log();
    }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = compositor->clientEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        // In the sanitizer build: the Wayland client libraries keep no frame pointers, so only a full
        // unwind shows the leak checker whose the allocations they keep to the end are.
        if (env.contains(QStringLiteral("LSAN_OPTIONS")))
            env.insert(QStringLiteral("LSAN_OPTIONS"), env.value(QStringLiteral("LSAN_OPTIONS")) +
                                                           QStringLiteral(":fast_unwind_on_malloc=0"));
        return env;
    }
    QString settingsFile() const { return config.path() + QStringLiteral("/Vestrel/Tovin Generator.conf"); }
    static QByteArray contents(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    test::PulseServer sound;
    QTemporaryDir config;
};

// A one-second tone from the command line with the flash option stored: the splash, the script
// dialog and the flash as the tone ends; then the program ends by itself with status 0, its settings
// not written.
TEST_F(ProgramOnWayland, ACommandLineScriptEndsByItselfAfterTheFlash) {
    const QByteArray stored =
        "[General]\nFs=1\nBuffers=2\nBufferSize=2\nSoundQ=1\nWaveForm=0\n"
        "Flashscreenwhenfinished=1\nFreqSlider1=0\nDisableScreensaver=0\nPositiveOffset=0\n";
    QDir().mkpath(config.path() + QStringLiteral("/Vestrel"));
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(stored);
    file.close();
    QTemporaryDir folder;
    const QString script = folder.filePath(QStringLiteral("one.tns"));
    std::ofstream(script.toStdString(), std::ios::binary) << "tone 1000 1 0 0 80 \r\nend\r\n";
    QProcess program;
    program.setProcessEnvironment(environment());
    program.start(QStringLiteral(TOVINATOR_PROGRAM), {script});
    ASSERT_TRUE(program.waitForStarted(5000));
    // Each of the flash's colours shows for 200 ms: both are seen covering the screen.
    bool blackSeen = false, whiteSeen = false;
    waitFor(
        [&] {
            const QImage shot = compositor->screenshot();
            blackSeen = blackSeen || shareOf(shot, qRgb(0, 0, 0)) > 0.999;
            whiteSeen = whiteSeen || shareOf(shot, qRgb(255, 255, 255)) > 0.999;
            return program.state() == QProcess::NotRunning;
        },
        60000);
    ASSERT_EQ(program.state(), QProcess::NotRunning);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardError().toStdString(), "");
    EXPECT_TRUE(blackSeen) << "the flash never covered the screen in black";
    EXPECT_TRUE(whiteSeen) << "the flash never covered the screen in white";
    EXPECT_EQ(contents(settingsFile()), stored);
}

// Whether `pid` has a handler for `signal` (its SigCgt mask in /proc).
bool catches(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

// Started without arguments: once the window runs, SIGTERM (a desktop's logout) ends it with its
// settings written and status 0.
TEST_F(ProgramOnWayland, SigtermEndsTheWindowWithItsSettingsWritten) {
    QProcess program;
    program.setProcessEnvironment(environment());
    program.start(QStringLiteral(TOVINATOR_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(5000));
    // The handler is set as the main window starts handling events.
    ASSERT_TRUE(waitFor([&] { return catches(program.processId(), SIGTERM); }, 60000));
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return program.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardError().toStdString(), "");
    EXPECT_TRUE(QFile::exists(settingsFile()));
}

} // namespace
} // namespace tovin::testing
