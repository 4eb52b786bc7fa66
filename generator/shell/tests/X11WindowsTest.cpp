// The windows as the X server sees them, read back over a second connection: the splash's fade,
// the captions, the frame hints and the script dialog's place and keyboard through a message box.
#include "ShellTestSupport.h"

#include "Startup.h"
#include "TAboutBox.h"
#include "TfrmFrequencySlider.h"
#include "TfrmScript.h"
#include "TfrmStartSplash.h"
#include "WindowFrame.h"
#include "XServer.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolTip>

#include <fstream>
#include <vector>

namespace tovin::testing {
namespace {

// One private server for the whole program; its application object runs on the X platform.
class OnX : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new XServer;
        if (!server->running())
            return;
        qputenv("DISPLAY", QByteArray::fromStdString(server->display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
        ensureApplication();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!server->running())
            GTEST_SKIP() << "Xvfb did not start";
        observer = std::make_unique<XObserver>(server->display());
        ASSERT_TRUE(observer->connected());
    }

    static xcb_window_t id(QWidget* w) { return static_cast<xcb_window_t>(w->winId()); }

    static inline XServer* server = nullptr;
    std::unique_ptr<XObserver> observer;
};

TEST_F(OnX, EveryOpacityStepOfTheSplashReachesTheServer) {
    XObserver& observer = *this->observer;

    TfrmStartSplash splash;
    splash.show();
    const auto window = static_cast<xcb_window_t>(splash.winId());
    std::vector<long long> seen;
    std::vector<long long> expected;
    SplashTiming timing;
    timing.setOpacity = [&](int alpha) {
        splash.setOpacity(alpha);
        expected.push_back(static_cast<long long>(qRound64(alpha / 255.0 * 0xffffffffLL)));
    };
    // As at start-up: a short sleep, then the waiting events; then look from outside.
    timing.wait = [&](int) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
        seen.push_back(observer.cardinal(window, "_NET_WM_WINDOW_OPACITY"));
    };
    timing.repaint = [&] { splash.repaint(); };
    splash::fadeIn(timing);
    splash::fadeOut(timing);
    EXPECT_EQ(seen, expected);
}

struct Started {
    std::unique_ptr<GeneratorStartup> startup;
    TfrmGenerator* main = nullptr;
    TfrmScript* script = nullptr;
    TAboutBox* about = nullptr;
};

Started start(QStringList arguments = {}) {
    StartupOptions options;
    options.makeBackend = [] { return std::make_unique<OfflineSink>(); };
    options.devices = [] {
        return std::vector<PlaybackDevice>{{"test:Card A", "Card A"}, {"test:Card B", "Card B"}};
    };
    options.sleep = [](int) {};
    options.showSplash = false;
    Started s;
    s.startup = std::make_unique<GeneratorStartup>(std::move(arguments), std::move(options));
    s.startup->createWindows();
    s.main = s.startup->mainWindow();
    s.script = s.startup->scriptDialog();
    s.about = s.startup->aboutBox();
    return s;
}

// _MOTIF_WM_HINTS functions: what a window manager may offer in the frame.
enum : long long { FunctionClose = 0x20, FunctionMaximize = 0x10, FunctionMinimize = 0x08 };

TEST_F(OnX, CaptionsAndFrameButtonsAreExactlyTheWindowsOwn) {
    Started s = start();
    s.main->show();
    s.main->activateWindow();
    ASSERT_TRUE(waitFor([&] { return s.main->isActiveWindow(); }));
    s.about->show();
    s.script->setWindowTitle(QStringLiteral("/home/user/Skripte/Hörtest links.tns"));
    s.script->show();
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), QStringLiteral("x"), QMessageBox::Ok, s.main);
    setFrameButtons(&box, FrameButtons::Close);
    box.show();
    QGuiApplication::sync();

    struct Row {
        QWidget* window;
        QString caption;
        bool close, minimize;
    };
    const std::vector<Row> rows = {
        {s.main, QStringLiteral("Tovin Generator 3.4"), true, true},
        {s.about, QStringLiteral("About"), true, false},
        {s.script, QStringLiteral("/home/user/Skripte/Hörtest links.tns"), false, false},
        {&box, QStringLiteral("Tovin Generator 3.4"), true, false},
    };
    for (const Row& row : rows) {
        const std::string name = row.window->objectName().toStdString() + " " + row.caption.toStdString();
        EXPECT_EQ(QString::fromStdString(observer->utf8(id(row.window), "_NET_WM_NAME")), row.caption)
            << name;
        const std::vector<std::uint32_t> hints = observer->cardinals(id(row.window), "_MOTIF_WM_HINTS");
        ASSERT_EQ(hints.size(), 5u) << name;
        ASSERT_TRUE(hints[0] & 1) << name; // the functions are given, not "all"
        EXPECT_EQ(bool(hints[1] & FunctionClose), row.close) << name;
        EXPECT_EQ(bool(hints[1] & FunctionMinimize), row.minimize) << name;
        EXPECT_FALSE(hints[1] & FunctionMaximize) << name;
    }
    box.hide();
    s.script->hide();
    s.about->hide();
}

// The windows a user meets show the program's icon, the slider window ("Frequency Control") too.
TEST_F(OnX, EveryWindowShowsTheProgramsIcon) {
    Started s = start();
    s.main->show();
    s.startup->frequencySlider()->show();
    s.about->show();
    QGuiApplication::sync();
    // The icon as the server holds it: width, height, then the pixels, for each size.
    const std::vector<std::uint32_t> icon = observer->cardinals(id(s.main), "_NET_WM_ICON", 1u << 20);
    ASSERT_GE(icon.size(), 2u + 16u * 16u);
    for (QWidget* w : std::initializer_list<QWidget*>{s.startup->frequencySlider(), s.about})
        EXPECT_EQ(observer->cardinals(id(w), "_NET_WM_ICON", 1u << 20), icon)
            << w->windowTitle().toStdString();
    s.startup->frequencySlider()->hide();
    s.about->hide();
}

std::string writeScript(const QTemporaryDir& folder, const std::vector<std::string>& lines) {
    const std::string path = folder.filePath(QStringLiteral("pause.tns")).toStdString();
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines)
        out << line << "\r\n";
    return path;
}

// Pause, OK, then a delay: the dialog must still lie over the main window, which is disabled, and
// have the keyboard, from the menu and from the command line (main window never shown). A close
// request from the frame does not end the run.
TEST_F(OnX, ScriptDialogStaysAboveTheMainWindowAndKeepsTheKeyboardThroughAMessageBox) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QString::fromStdString(writeScript(folder, {"rem", "pause", "delay 30", "end"}));
    for (const bool fromMenu : {true, false}) {
        Started s = start(fromMenu ? QStringList{} : QStringList{path});
        if (fromMenu) {
            s.main->show();
            s.main->activateWindow();
            ASSERT_TRUE(waitFor([&] { return s.main->isActiveWindow(); }));
        }
        xcb_window_t boxOwner = 0;
        xcb_window_t focusAfterBox = 0;
        xcb_window_t dialogOwner = 0;
        bool boxSeen = false;
        bool closeRequested = false;
        bool shownAfterClose = false;
        QDeadlineTimer settle;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                QGuiApplication::sync();
                boxOwner = observer->window(id(box), "WM_TRANSIENT_FOR");
                boxSeen = true;
                box->done(QMessageBox::Ok);
                return;
            }
            if (closeRequested) {
                if (!settle.hasExpired())
                    return;
                shownAfterClose = s.script->isVisible() && s.main->core().signalRunning();
                driver.stop();
                s.script->CancelClick();
                return;
            }
            if (boxSeen && s.script->Label1->text().contains(QStringLiteral("delay"))) {
                // Let the box's end and the activation reach the server, then look.
                QGuiApplication::sync();
                QThread::msleep(100);
                QCoreApplication::processEvents();
                QGuiApplication::sync();
                focusAfterBox = observer->inputFocus();
                dialogOwner = observer->window(id(s.script), "WM_TRANSIENT_FOR");
                observer->requestClose(id(s.script));
                closeRequested = true;
                settle = QDeadlineTimer(300);
            }
        });
        driver.start();
        if (fromMenu)
            s.main->Runscript(path);
        else
            EXPECT_TRUE(s.startup->playCommandLineScript());
        driver.stop();

        const char* how = fromMenu ? "from the menu" : "from the command line";
        EXPECT_TRUE(boxSeen) << how;
        EXPECT_EQ(boxOwner, id(s.script)) << how;      // the box belongs to the dialog
        EXPECT_EQ(dialogOwner, id(s.main)) << how;     // which stays above the main window
        EXPECT_EQ(focusAfterBox, id(s.script)) << how; // and has the keyboard again
        EXPECT_TRUE(shownAfterClose) << how;           // a close from the frame is ignored
        EXPECT_TRUE(s.main->isEnabled()) << how;
    }
}

// A sweep end the bandwidth does not allow, left: the server shows the field red, and a hover
// brings up the allowed range as its tip; an allowed value gives the field its own colour back.
TEST_F(OnX, ARejectedFieldIsRedOnTheServerWithItsRangeAsTheTip) {
    Started s = start();
    s.main->show();
    s.main->activateWindow();
    ASSERT_TRUE(waitFor([&] { return s.main->isActiveWindow(); }));
    TfrmGeneratorUi& ui = s.main->ui();
    ui.FSList->setCurrentIndex(ui.FSList->findText(QStringLiteral("11025")));
    emit ui.FSList->activated(ui.FSList->currentIndex());
    ui.SignalType->setCurrentWidget(ui.Sweep);
    // Right of the digits, inside the frame.
    const QPoint inside = ui.fFinal->mapTo(s.main, QPoint(ui.fFinal->width() - 6, ui.fFinal->height() / 2));
    const auto pixel = [&] {
        QCoreApplication::processEvents();
        QGuiApplication::sync();
        QThread::msleep(50);
        QCoreApplication::processEvents();
        return s.main->screen()->grabWindow(id(s.main)).toImage().pixelColor(inside);
    };
    const QColor own = pixel();

    ui.fFinal->setFocus(Qt::TabFocusReason);
    ui.fFinal->setText(QStringLiteral("20000"));
    ui.fInit->setFocus(Qt::TabFocusReason);
    const QColor marked = pixel();
    EXPECT_GT(marked.red(), 240) << marked.name().toStdString();
    EXPECT_LT(marked.green(), 170) << marked.name().toStdString();
    EXPECT_LT(marked.blue(), 170) << marked.name().toStdString();

    const QPoint hover(5, 5);
    QHelpEvent tip(QEvent::ToolTip, hover, ui.fFinal->mapToGlobal(hover));
    QApplication::sendEvent(ui.fFinal, &tip);
    ASSERT_TRUE(waitFor([] { return QToolTip::isVisible(); }));
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("über 0 Hz und unter 11025 Hz")))
        << QToolTip::text().toStdString();
    QToolTip::hideText();

    ui.fFinal->setText(QStringLiteral("5000"));
    EXPECT_EQ(pixel(), own);
}

} // namespace
} // namespace tovin::testing
