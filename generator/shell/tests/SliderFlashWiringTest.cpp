// The main window with its slider and flash windows as start-up creates them: Ctrl+F, the slider's
// write-back, the recompute moving it, the finish flash at the end of a tone and the screen saver
// held off while a tone plays.
#include "DBusScreenSaver.h"
#include "PrivateSessionBus.h"
#include "ShellTestSupport.h"
#include "Startup.h"
#include "TfrmFlash.h"
#include "TfrmFrequencySlider.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

namespace tovin::testing {
namespace {

class Wiring : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    void start(std::function<std::unique_ptr<ScreenSaverBus>()> makeBus = {}) {
        StartupOptions options;
        options.makeBackend = [] { return std::make_unique<OfflineSink>(); };
        options.devices = [] { return std::vector<PlaybackDevice>{{"test:Card", "Card"}}; };
        options.sleep = [](int) {};
        options.showSplash = false;
        options.makeScreenSaverBus =
            makeBus ? std::move(makeBus) : [] { return std::unique_ptr<ScreenSaverBus>(); };
        startup = std::make_unique<GeneratorStartup>(QStringList{}, std::move(options));
        startup->createWindows();
        main = startup->mainWindow();
        slider = startup->frequencySlider();
        flash = startup->flashWindow();
        // Each flash step records whether the tone still counts as running; no real waiting.
        flash->wait = [this](int ms) {
            flashSteps.push_back({flash->colour() == QColor(Qt::white), main->core().signalRunning(), ms});
        };
    }
    void TearDown() override { EXPECT_TRUE(watcher.seen().empty()) << watcher.seen().front(); }

    void activate(QWidget* w) {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(waitFor([w] { return w->isActiveWindow(); }));
    }
    TfrmGeneratorUi& ui() { return main->ui(); }
    bool signalRunning() { return main->core().signalRunning(); }

    // A tone of one second without loop, switched on with the ON/OFF button.
    void playShortTone() {
        ui().chkLoop->setChecked(false);
        ui().Duration->setText(QStringLiteral("1"));
        main->OnButtonClick();
        ASSERT_TRUE(main->core().playing());
    }

    // A short tone may start and end within one batch of events: wait for the output to end, then
    // let its queued notifications run.
    void waitUntilToneEnded() {
        ASSERT_TRUE(waitFor([this] { return !main->core().playing(); }, 10000));
        waitFor([] { return false; }, 200);
        ASSERT_FALSE(signalRunning());
    }

    struct FlashStep {
        bool white;
        bool signalRunning;
        int milliseconds;
    };

    ModalWatcher watcher;
    std::unique_ptr<GeneratorStartup> startup;
    TfrmGenerator* main = nullptr;
    TfrmFrequencySlider* slider = nullptr;
    TfrmFlash* flash = nullptr;
    std::vector<FlashStep> flashSteps;
};

TEST_F(Wiring, CtrlFShowsTheSliderAtTheFrequencyAndHidesIt) {
    start();
    activate(main);
    ui().fEdit->setText(QStringLiteral("1000.5"));
    ui().SignalType->setCurrentWidget(ui().Sweep);
    QTest::keyClick(main, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(ui().FreqSlider1->isChecked());
    EXPECT_TRUE(slider->isVisible());
    EXPECT_EQ(slider->pos(), QPoint(0, 0));
    EXPECT_EQ(ui().SignalType->currentWidget(), ui().Constant);
    EXPECT_EQ(slider->FreqSlider->value(), 2699);
    EXPECT_EQ(ui().fEdit->text(), QStringLiteral("1000.5"));

    activate(main);
    QTest::keyClick(main, Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(ui().FreqSlider1->isChecked());
    EXPECT_FALSE(slider->isVisible());
}

TEST_F(Wiring, SliderWritesTheFrequencyOnlyFromItsOwnWindowAndTheRecomputeMovesIt) {
    start();
    ui().FreqSlider1->trigger();
    activate(slider);
    ui().SignalType->setCurrentWidget(ui().Sweep);
    slider->FreqSlider->setFocus();
    slider->FreqSlider->setValue(3699);
    EXPECT_EQ(ui().fEdit->text(), QStringLiteral("10001"));
    EXPECT_EQ(ui().SignalType->currentWidget(), ui().Constant);

    // From the main window: the recompute moves the slider, which writes nothing back.
    activate(main);
    ui().fEdit->setText(QStringLiteral("440"));
    main->core().toneFieldsLeft();
    EXPECT_EQ(slider->FreqSlider->value(), 2342);
    EXPECT_EQ(ui().fEdit->text(), QStringLiteral("440"));

    // Closed: unchecked, and the recompute leaves the slider alone.
    slider->close();
    EXPECT_FALSE(ui().FreqSlider1->isChecked());
    EXPECT_FALSE(slider->isVisible());
    ui().fEdit->setText(QStringLiteral("1000"));
    main->core().toneFieldsLeft();
    EXPECT_EQ(slider->FreqSlider->value(), 2342);
}

TEST_F(Wiring, ACheckMarkSetByCodeDoesNotShowTheWindow) {
    start();
    ui().FreqSlider1->setChecked(true); // as restored from the settings
    EXPECT_FALSE(slider->isVisible());
    main->core().toneFieldsLeft();
    EXPECT_EQ(slider->FreqSlider->value(), 2699); // the hidden slider follows 1000 Hz
    ui().FreqSlider1->trigger();
    EXPECT_FALSE(ui().FreqSlider1->isChecked());
    EXPECT_FALSE(slider->isVisible());
    ui().FreqSlider1->trigger();
    EXPECT_TRUE(slider->isVisible());
}

TEST_F(Wiring, BandwidthChoiceSetsTheSliderRange) {
    start();
    ui().FSList->setCurrentIndex(4); // "48000"
    main->core().bandwidthChosen();
    EXPECT_EQ(slider->FreqSlider->maximum(), 4380);
    EXPECT_EQ(slider->MaxFreqEdit->text(), QStringLiteral("48000"));
}

TEST_F(Wiring, AToneThatEndsFlashesBeforeTheRunningFlagClears) {
    start();
    ui().Flashscreenwhenfinished1->setChecked(true);
    playShortTone();
    waitUntilToneEnded();
    ASSERT_EQ(flashSteps.size(), 6u);
    for (std::size_t i = 0; i < flashSteps.size(); ++i) {
        EXPECT_EQ(flashSteps[i].white, i % 2 == 1) << i;
        EXPECT_TRUE(flashSteps[i].signalRunning) << i;
        EXPECT_EQ(flashSteps[i].milliseconds, 200) << i;
    }
    EXPECT_FALSE(flash->isVisible());
}

TEST_F(Wiring, NoFlashAfterASwitchOffOrWithTheOptionOff) {
    start();
    ui().Flashscreenwhenfinished1->setChecked(true);
    activate(main);
    ui().chkLoop->setChecked(true);
    QTest::keyClick(main, Qt::Key_F5);
    ASSERT_TRUE(waitFor([this] { return signalRunning(); }));
    QTest::keyClick(main, Qt::Key_F5);
    ASSERT_TRUE(waitFor([this] { return !signalRunning(); }));
    ui().OnButton->click();
    ASSERT_TRUE(waitFor([this] { return signalRunning(); }));
    ui().OnButton->click();
    ASSERT_TRUE(waitFor([this] { return !signalRunning(); }));
    EXPECT_TRUE(flashSteps.empty());

    // The user's stop does not suppress the flash of the next tone that ends by itself.
    playShortTone();
    waitUntilToneEnded();
    EXPECT_EQ(flashSteps.size(), 6u);

    flashSteps.clear();
    ui().Flashscreenwhenfinished1->trigger(); // the menu item only toggles its mark
    EXPECT_FALSE(ui().Flashscreenwhenfinished1->isChecked());
    EXPECT_TRUE(flashSteps.empty());
    playShortTone();
    waitUntilToneEnded();
    EXPECT_TRUE(flashSteps.empty());
}

TEST_F(Wiring, FlashButtonRunsOneFlash) {
    start();
    ui().btnFlash->click();
    EXPECT_EQ(flashSteps.size(), 6u);
    EXPECT_FALSE(flash->isVisible());
}

TEST_F(Wiring, ScreenSaverHeldWhilePlayingWithTheOptionChecked) {
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    ScreenSaverService service(bus.connect(QStringLiteral("screensaver")));
    ASSERT_TRUE(service.registerOnBus());
    QDBusConnection client = bus.connect(QStringLiteral("generator"));
    start([client] { return std::make_unique<DBusScreenSaver>(client); });
    const auto held = [&](std::size_t n) { return waitFor([&] { return service.held.size() == n; }, 5000); };

    // Option off (the first-start state): never held.
    ui().chkLoop->setChecked(true);
    main->OnButtonClick();
    ASSERT_TRUE(waitFor([this] { return signalRunning(); }));
    main->OnButtonClick();
    ASSERT_TRUE(waitFor([this] { return !signalRunning(); }));
    EXPECT_EQ(service.inhibitCalls, 0);

    ui().DisableScreensaver->trigger();
    ASSERT_TRUE(ui().DisableScreensaver->isChecked());
    EXPECT_TRUE(held(0));
    main->OnButtonClick();
    ASSERT_TRUE(held(1));
    EXPECT_EQ(service.held.begin()->second.application, QStringLiteral("Tovin Generator"));
    EXPECT_EQ(service.held.begin()->second.caller, client.baseService());
    main->OnButtonClick(); // stop
    ASSERT_TRUE(held(0));

    main->OnButtonClick();
    ASSERT_TRUE(held(1));
    ui().DisableScreensaver->trigger(); // unchecked while playing
    ASSERT_TRUE(held(0));
    ui().DisableScreensaver->trigger(); // checked again while playing
    ASSERT_TRUE(held(1));
    main->OnButtonClick();
    ASSERT_TRUE(held(0));

    // A tone that ends by itself releases too.
    playShortTone();
    waitUntilToneEnded();
    ASSERT_TRUE(held(0));
    EXPECT_EQ(service.inhibitCalls, 4);
    EXPECT_EQ(service.unknownCookies, 0);
    startup.reset();
}

} // namespace
} // namespace tovin::testing
