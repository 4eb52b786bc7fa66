// The windows under a window manager on a real X server, used as a user does: keys and the wheel
// sent through the server, stacking and keyboard as the window manager decides them. Help in front
// of the sound options dialog, the dialog's Alt keys, Esc in a preset's rename, the texts this
// platform shows, and where the signal view opens.
#include "WindowManager.h"
#include "ShellTestSupport.h"

#include "AlsaBackend.h"
#include "HelpWindow.h"
#include "PresetBank.h"
#include "StereoOptionsBox.h"
#include "TfrmSignalView.h"
#include "TfrmSoundOptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBrowser>

namespace tovin::testing {
namespace {

class UnderAWindowManager : public WindowTest {
protected:
    static void SetUpTestSuite() {
        // A screen wide enough for the signal view beside the main window.
        server = new XServer("1920x1080x24");
        if (!server->running())
            return;
        manager = new WindowManager(server->display());
        qputenv("DISPLAY", QByteArray::fromStdString(server->display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
        ensureApplication();
    }
    static void TearDownTestSuite() {
        delete manager;
        delete server;
        manager = nullptr;
        server = nullptr;
    }
    void SetUp() override {
        if (!server->running() || !manager->running())
            GTEST_SKIP() << "no X server with a window manager (Xvfb, openbox)";
        WindowTest::SetUp();
        help::setOpener({}); // the program's own help window
        watcher.setHandler([](QWidget* modal) { return qobject_cast<TfrmSoundOptions*>(modal) != nullptr; });
        observer = std::make_unique<XObserver>(server->display());
        ASSERT_TRUE(showAndActivateOnX(*window));
    }
    void TearDown() override {
        if (HelpWindow* help = HelpWindow::existing())
            help->close();
        WindowTest::TearDown();
    }

    // Under a window manager the keyboard comes when it says so.
    static bool showAndActivateOnX(QWidget& w) {
        w.show();
        w.activateWindow();
        return waitFor([&w] { return w.isActiveWindow(); }, 10000);
    }
    static bool press(const char* keys) {
        return userInput(server->display(), {"key", "--clearmodifiers", keys});
    }
    static xcb_window_t id(QWidget* w) { return static_cast<xcb_window_t>(w->winId()); }

    TfrmSoundOptions* openSoundOptions() {
        window->ui().SoundOptions1->trigger();
        TfrmSoundOptions* dialog = window->soundOptionsDialog();
        EXPECT_TRUE(dialog && waitFor([dialog] { return dialog->isActiveWindow(); }, 10000));
        return dialog;
    }

    static inline XServer* server = nullptr;
    static inline WindowManager* manager = nullptr;
    std::unique_ptr<XObserver> observer;
};

// F1 and Hilfe in "Klangoptionen": the help window comes up in front of the dialog, takes the keys
// and the wheel while the dialog is open; Esc closes it and gives the keyboard back to the dialog,
// which then closes on Esc as ever.
TEST_F(UnderAWindowManager, HelpFromTheSoundOptionsComesUpInFrontAndTakesKeysAndTheWheel) {
    for (const char* asking : {"F1", "alt+h"}) {
        SCOPED_TRACE(asking);
        TfrmSoundOptions* dialog = openSoundOptions();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(press(asking));
        HelpWindow* help = nullptr;
        ASSERT_TRUE(waitFor(
            [&help] {
                help = HelpWindow::existing();
                return help && help->isVisible() && help->isActiveWindow();
            },
            10000))
            << "the help window has the keyboard";
        EXPECT_EQ(help->browser()->source().fileName(), QStringLiteral("klangoptionen.html"));
        EXPECT_TRUE(waitFor([&] { return above(*observer, id(help), id(dialog)); }, 10000))
            << "the help window lies in front of the dialog";
        EXPECT_TRUE(dialog->isVisible());

        QScrollBar* bar = help->browser()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "the page is longer than the window";
        bar->setValue(0);
        const QPoint middle = help->browser()->mapToGlobal(help->browser()->rect().center());
        ASSERT_TRUE(userInput(server->display(), {"mousemove", std::to_string(middle.x()),
                                                  std::to_string(middle.y()), "click", "5"}));
        EXPECT_TRUE(waitFor([bar] { return bar->value() > 0; })) << "the wheel scrolls the help";
        const int afterWheel = bar->value();
        ASSERT_TRUE(press("Next"));
        EXPECT_TRUE(waitFor([bar, afterWheel] { return bar->value() > afterWheel; })) << "so does Page Down";

        ASSERT_TRUE(press("Escape"));
        EXPECT_TRUE(waitFor([help] { return !help->isVisible(); }));
        EXPECT_TRUE(waitFor([dialog] { return dialog->isActiveWindow(); }, 10000))
            << "the dialog has the keyboard again";
        ASSERT_TRUE(press("Escape"));
        EXPECT_TRUE(waitFor([dialog] { return !dialog->isVisible(); })) << "Esc closes the dialog";
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        ASSERT_TRUE(waitFor([this] { return window->isActiveWindow(); }, 10000));
    }
}

// Help left open when the dialog closes stays open and usable, and shows the main window's page
// when F1 is pressed there.
TEST_F(UnderAWindowManager, HelpLeftOpenOutlivesTheDialog) {
    TfrmSoundOptions* dialog = openSoundOptions();
    ASSERT_TRUE(press("F1"));
    ASSERT_TRUE(
        waitFor([] { return HelpWindow::existing() && HelpWindow::existing()->isActiveWindow(); }, 10000));
    HelpWindow* help = HelpWindow::existing();
    // Back in the dialog, as with a click on it, and closed with Esc.
    ASSERT_TRUE(userInput(server->display(), {"windowactivate", "--sync", std::to_string(id(dialog))}));
    ASSERT_TRUE(waitFor([dialog] { return dialog->isActiveWindow(); }, 10000));
    ASSERT_TRUE(press("Escape"));
    ASSERT_TRUE(waitFor([dialog] { return !dialog->isVisible(); }));
    EXPECT_TRUE(waitFor([help] { return help->isVisible() && help->isEnabled(); }));
    EXPECT_TRUE(waitFor([this] { return window->isActiveWindow(); }, 10000))
        << "the keyboard is back in the window";

    ASSERT_TRUE(press("F1"));
    EXPECT_TRUE(waitFor([help] { return help->isActiveWindow(); }, 10000));
    EXPECT_EQ(help->browser()->source().fileName(), QStringLiteral("kontext-1.html"));
    EXPECT_TRUE(above(*observer, id(help), id(window.get())));
    help->browser()->verticalScrollBar()->setValue(0);
    ASSERT_TRUE(press("Next"));
    EXPECT_TRUE(waitFor([help] { return help->browser()->verticalScrollBar()->value() > 0; }));
}

// The dialog's Alt keys and Esc in a preset's rename, as a user presses them.
TEST_F(UnderAWindowManager, AltKeysOfTheSoundOptionsAndEscInARename) {
    TfrmSoundOptions* dialog = openSoundOptions();
    auto* stereo = dialog->findChild<StereoOptionsBox*>();
    auto* gapless = dialog->findChild<QCheckBox*>(QStringLiteral("chkGaplessScripts"));
    ASSERT_TRUE(press("alt+k"));
    EXPECT_TRUE(waitFor([dialog] { return dialog->chkRamp->isChecked(); }));
    ASSERT_TRUE(press("alt+l"));
    EXPECT_TRUE(waitFor([dialog] { return dialog->edtRampMs->hasFocus(); })) << "Alt+L: the ramp's length";
    ASSERT_TRUE(press("alt+r"));
    EXPECT_TRUE(waitFor([gapless] { return gapless->isChecked(); })) << "Alt+R: gapless scripts";
    EXPECT_TRUE(dialog->edtRampMs->hasFocus() || gapless->hasFocus());
    ASSERT_TRUE(press("alt+z"));
    EXPECT_TRUE(waitFor([stereo] { return stereo->isChecked(); })) << "Alt+Z: the stereo group";
    ASSERT_TRUE(press("Escape"));
    ASSERT_TRUE(waitFor([dialog] { return !dialog->isVisible(); }));
    EXPECT_FALSE(window->gaplessScripts()) << "Esc is Abbrechen";

    ASSERT_TRUE(waitFor([this] { return window->isActiveWindow(); }, 10000));
    window->ui().Rename1->trigger();
    ASSERT_TRUE(waitFor([this] { return window->ui().Mem2Edit->hasFocus(); }));
    ASSERT_TRUE(userInput(server->display(), {"type", " Bass"}));
    EXPECT_TRUE(waitFor([this] { return window->ui().Mem2Edit->text().endsWith(QStringLiteral("Bass")); }));
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(waitFor([this] { return !window->ui().Mem2Edit->isVisible(); }));
    EXPECT_EQ(window->ui().Mem2->text(), QStringLiteral("Speicher 2"));
    EXPECT_EQ(window->presets().slot(2).Name, "Memory 2");
    EXPECT_FALSE(window->core().playing()) << "Esc reached nothing else";
}

// On this platform the first device item and the sound card's error name ALSA, with ALSA's own
// reason for a device it does not know.
TEST_F(UnderAWindowManager, TheDeviceListAndTheSoundCardErrorNameAlsa) {
    GeneratorSetup setup;
    setup.backend = makeAlsaBackend();
    setup.devices = {{"tovin_no_such_device", "Kein Gerät"}, {"tovin_no_such_device_2", "Auch keins"}};
    window = std::make_unique<TfrmGenerator>(std::move(setup));
    ASSERT_TRUE(showAndActivateOnX(*window));
    EXPECT_EQ(window->ui().WaveDevice->itemText(0), QStringLiteral("Default ALSA Device"));
    window->ui().WaveDevice->setCurrentIndex(1);
    window->ui().OnButton->click();
    EXPECT_TRUE(waitFor([this] { return !watcher.seen().empty(); }, 10000));
    EXPECT_EQ(watcher.take(),
              std::vector<std::string>{"Soundcard Error! The system message returned by ALSA was: \n"
                                       "No such file or directory"});
}

// The signal view opens beside the main window and in front of it: from the menu, and at a start
// with the stored mark; the keyboard stays in the main window.
TEST_F(UnderAWindowManager, TheSignalViewOpensBesideTheMainWindowInFront) {
    const auto view = [this] { return window->findChild<TfrmSignalView*>(); };
    const auto checkPlace = [&](const char* how) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(waitFor([&] { return view() && view()->isVisible(); }, 10000));
        EXPECT_TRUE(waitFor([&] { return above(*observer, id(view()), id(window.get())); }, 10000))
            << "the view lies in front of the main window";
        // The frames as the window manager has placed them.
        EXPECT_TRUE(
            waitFor([&] { return !view()->frameGeometry().intersects(window->frameGeometry()); }, 10000))
            << "beside, not over it";
        EXPECT_TRUE(window->screen()->availableGeometry().contains(view()->frameGeometry()));
        EXPECT_TRUE(waitFor([this] { return window->isActiveWindow(); }, 10000)) << "the keyboard stays";
    };
    ASSERT_TRUE(press("ctrl+g"));
    checkPlace("from the menu");

    // A stored mark brings the view back with the next window. (Storing it at the close is the
    // offscreen test's; written here, no close waits on a busy disk.)
    window.reset();
    {
        QDir().mkpath(configHome.path() + QStringLiteral("/Vestrel"));
        QFile stored(configHome.path() + QStringLiteral("/Vestrel/Tovin Generator.conf"));
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
        stored.write("[General]\nFs=1\nBuffers=2\nBufferSize=2\nSoundQ=1\nWaveForm=0\n"
                     "Flashscreenwhenfinished=1\nFreqSlider1=0\nDisableScreensaver=1\nPositiveOffset=0\n"
                     "SignalView=1\n");
    }
    window = makeWindow({"Card A"});
    ASSERT_TRUE(window->ui().SignalView1->isChecked());
    window->show();
    checkPlace("at the next start");
}

} // namespace
} // namespace tovin::testing
