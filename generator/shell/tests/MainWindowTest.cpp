// The main window as the user meets it: German texts, switching on and off, field handlers,
// enabling rules, the device list and the window's size.
#include "ShellTestSupport.h"

#include "LedShape.h"
#include "UpDown.h"
#include "WaveFormList.h"
#include "WindowFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cmath>

namespace tovin::testing {
namespace {

// The lamp's brush colours: lime once the output has reported its start, red while it is off.
const QColor Lime(0, 255, 0);
const QColor Red(255, 0, 0);

using MainWindow = WindowTest;

TEST_F(MainWindow, ShowsTheGermanTextsAndKeepsHintsEnglish) {
    // Object names of the widgets with the text each must show. Blanks at the ends are part of the
    // expected text, since the comparison is exact.
    const std::vector<std::pair<const char*, QString>> texts = {
        {"Label16", QStringLiteral(" Dauer ")},
        {"Label15", QStringLiteral("Puffergröße")},
        {"lblWave", QStringLiteral(" Wellenfunktion ")},
        {"Label11", QStringLiteral(" Soundkarte ")},
        {"Label8", QStringLiteral("Start")},
        {"Label13", QStringLiteral("Ende")},
        {"Mem1", QStringLiteral("Speicher 1")},
        {"Mem2", QStringLiteral("Speicher 2")},
        {"Memory3", QStringLiteral("Speicher 3")},
        {"Memory4", QStringLiteral("Speicher 4")},
        {"Logarithmic", QStringLiteral("Logarithmische Änderung")},
        {"chkLoop", QStringLiteral("Schleife")},
        {"chkPositiveOffset", QStringLiteral("Positiver Offset")},
        {"Label3", QStringLiteral(" Frequenz ")},
        {"Label7", QStringLiteral("Einschaltdauer")},
        {"Label2", QStringLiteral("Pegel")},
        {"lblBandwidth", QStringLiteral("Bandbreite [Hz]")},
        {"Label12", QStringLiteral("Signalauflösung")},
        {"Label17", QStringLiteral("Anzahl Signalpuffer")},
        // Not replaced:
        {"OnButton", QStringLiteral("ON/OFF")},
        {"Button1", QStringLiteral("?")},
        {"Label5", QStringLiteral("Pulses/sec")},
        {"Label1", QStringLiteral("/s")},
        {"Label6", QStringLiteral("%")},
        {"Label9", QStringLiteral("sec")},
        {"Label4", QStringLiteral("Hz")},
    };
    for (const auto& [name, expected] : texts) {
        QWidget* w = child<QWidget>(name);
        ASSERT_NE(w, nullptr);
        // Read as a Qt property, so that labels, buttons and check boxes go through one loop
        // without a cast. A widget without such a property would give an empty string and fail the
        // comparison.
        const QString shown = w->property("text").toString();
        EXPECT_EQ(shown, expected) << name;
    }
    // Group boxes carry a title and no text property, hence a list of their own.
    const std::vector<std::pair<const char*, QString>> groups = {
        {"GroupBox1", QStringLiteral(" Presets ")},
        {"GroupBox2", QStringLiteral("Einstellungen")},
        {"GroupBox3", QStringLiteral("Pulsierendes Signal")},
        {"GroupBox4", QStringLiteral(" Signal Parameters ")},
    };
    for (const auto& [name, expected] : groups)
        EXPECT_EQ(child<QGroupBox>(name)->title(), expected) << name;

    EXPECT_EQ(window->ui().SignalType->tabText(0), QStringLiteral("Konstant"));
    EXPECT_EQ(window->ui().SignalType->tabText(1), QStringLiteral("Frequenzsweep"));
    EXPECT_EQ(window->ui().SaveDialog2Title, QStringLiteral("Presets speichern"));
    EXPECT_EQ(window->ui().fEdit->toolTip(), QStringLiteral("Set the Signal Frequency here"));
    EXPECT_EQ(window->ui().UpDown2->toolTip(), QStringLiteral("Change the Frequency in 100Hz Steps"));
    // Compares the two hints with each other: whatever the wording, both buffer lists must show
    // the same one.
    EXPECT_EQ(window->ui().Buffers->toolTip(), window->ui().BufferSizeEdit->toolTip());
    EXPECT_EQ(window->ui().WaveDevice->itemText(0), QStringLiteral("Default ALSA Device"));
}

TEST_F(MainWindow, WaveFormItemsAreGermanAndKeepTheirGlyphs) {
    const QString names[] = {QStringLiteral("Sinus"), QStringLiteral("Rechteck"), QStringLiteral("Dreieck")};
    const char* resources[] = {"SINE", "SQUARE", "TRIANGULAR"};
    // The three specified items come first (the wave table's further ones follow them).
    ASSERT_GE(window->ui().WaveForm->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(window->ui().WaveForm->itemText(i), names[i]);
        const QPixmap glyph = window->ui().WaveForm->itemData(i, GlyphRole).value<QPixmap>();
        ASSERT_FALSE(glyph.isNull()) << i;
        EXPECT_EQ(glyph.size(), QSize(16, 16));
        // The pixmaps are compared as images, pixel by pixel, because QPixmap has no comparison of
        // contents. This ties each item to its own glyph, so a swapped order of the glyphs fails
        // even though all have the same size.
        EXPECT_EQ(glyph.toImage(), loadGlyph(QString::fromLatin1(resources[i])).toImage()) << i;
    }
    EXPECT_EQ(window->ui().WaveForm->currentIndex(), 0);
}

TEST_F(MainWindow, MenusCarryGermanTextsAcceleratorsAndShortcuts) {
    EXPECT_EQ(window->ui().File1->title(), QStringLiteral("&Datei"));
    EXPECT_EQ(window->ui().Recall1->title(), QStringLiteral("&Optionen"));
    EXPECT_EQ(window->ui().About1->title(), QStringLiteral("&Hilfe"));
    EXPECT_EQ(window->ui().Help1->text(), QStringLiteral("&Hilfe"));
    EXPECT_EQ(window->ui().About2->text(), QStringLiteral("&Über dieses Programm..."));
    EXPECT_EQ(window->ui().RunScript1->text(), QStringLiteral("&Skript ausführen"));
    EXPECT_EQ(window->ui().Exit1->text(), QStringLiteral("&Beenden"));
    EXPECT_EQ(window->ui().FreqSlider1->text(), QStringLiteral("&Frequenzregler anzeigen"));
    EXPECT_EQ(window->ui().DisableScreensaver->text(),
              QStringLiteral("Wenn eingeschaltet Bildschirmschoner deaktivieren"));
    EXPECT_EQ(window->ui().Flashscreenwhenfinished1->text(),
              QStringLiteral("Am Ende des Skripts Bildschirm aufblinken lassen"));
    // Texts without an accelerator mark have no underlined letter.
    for (QAction* a : {window->ui().LoadSweepSettings1, window->ui().SaveSweepSettingsAs1,
                       window->ui().OpenPandrel1, window->ui().OnOff1, window->ui().Store,
                       window->ui().Store4, window->ui().Rename, window->ui().Rename3})
        EXPECT_FALSE(a->text().contains(QLatin1Char('&'))) << a->objectName().toStdString();
    EXPECT_EQ(window->ui().Store3->text(), QStringLiteral("Speichern"));
    EXPECT_EQ(window->ui().Rename2->text(), QStringLiteral("Umbenennen"));
    // The item reads EIN here because the window has just been made and nothing is playing.
    EXPECT_EQ(window->ui().OnOff1->text(), QStringLiteral("EIN"));

    const std::vector<std::pair<QAction*, QKeySequence>> shortcuts = {
        {window->ui().LoadSweepSettings1, QKeySequence(QStringLiteral("Ctrl+L"))},
        {window->ui().SaveSweepSettingsAs1, QKeySequence(QStringLiteral("Ctrl+S"))},
        {window->ui().RunScript1, QKeySequence(QStringLiteral("Ctrl+R"))},
        {window->ui().OpenPandrel1, QKeySequence(QStringLiteral("Ctrl+E"))},
        {window->ui().Exit1, QKeySequence(QStringLiteral("Ctrl+X"))},
        {window->ui().FreqSlider1, QKeySequence(QStringLiteral("Ctrl+F"))},
        {window->ui().OnOff1, QKeySequence(QStringLiteral("F5"))},
    };
    for (const auto& [action, key] : shortcuts)
        EXPECT_EQ(action->shortcut(), key) << action->objectName().toStdString();
    // First-start defaults: the three Tools options unchecked, check items all the same.
    for (QAction* a :
         {window->ui().FreqSlider1, window->ui().DisableScreensaver, window->ui().Flashscreenwhenfinished1}) {
        EXPECT_TRUE(a->isCheckable());
        EXPECT_FALSE(a->isChecked());
    }
}

TEST_F(MainWindow, AltKeysOpenTheGermanMenus) {
    showAndActivate();
    const std::vector<std::pair<Qt::Key, QMenu*>> keys = {
        {Qt::Key_D, window->ui().File1}, {Qt::Key_O, window->ui().Recall1}, {Qt::Key_H, window->ui().About1}};
    // The menu is an init-capture in the lambdas below because a structured binding cannot be
    // captured directly in C++17.
    for (const auto& [key, menu] : keys) {
        QTest::keyClick(window.get(), key, Qt::AltModifier);
        EXPECT_TRUE(waitFor([m = menu] { return m->isVisible(); })) << menu->objectName().toStdString();
        menu->close();
        waitFor([m = menu] { return !m->isVisible(); });
        // An open menu takes the keyboard. The next Alt key reaches the menu bar only when the
        // last menu is gone and the window is active again, so both are waited for.
        window->activateWindow();
        waitFor([this] { return window->isActiveWindow(); });
    }
}

TEST_F(MainWindow, ClientAreaEndsTwentyPixelsBelowTheSignalGroup) {
    // The height follows from the signal group: its top at 87, its own height of 266 and the
    // margin of 20 make 373.
    EXPECT_EQ(window->ui().clientArea->width(), 652);
    EXPECT_EQ(window->ui().clientArea->height(), 373);
    // The rule, not the figure: a taller group gives a taller window.
    window->ui().GroupBox4->resize(window->ui().GroupBox4->width(), 300);
    // Resizing the group does not move the window's edge by itself in this test; the fit is asked
    // for here. With the group 300 high the result is 87 + 300 + 20 = 407.
    window->fitClientHeight();
    EXPECT_EQ(window->ui().clientArea->height(), 87 + 300 + 20);
    // btnFlash lies below the visible area.
    EXPECT_GT(window->ui().btnFlash->y(), window->ui().clientArea->height());
}

TEST_F(MainWindow, LampFramesTheOnButtonAndStartsRed) {
    // The lamp reaches 4 pixels beyond the button on each side, so it is 8 pixels wider and higher
    // and shows as a frame around it.
    EXPECT_EQ(window->ui().LED->geometry(), window->ui().OnButton->geometry().adjusted(-4, -4, 4, 4));
    EXPECT_EQ(window->ui().LED->brushColor(), Red);
    EXPECT_TRUE(window->ui().OnButton->isDefault());
    showAndActivate();
    // Checked only after showing and activating, because no widget has the application's focus
    // before its window is active.
    EXPECT_EQ(QApplication::focusWidget(), window->ui().OnButton);
}

TEST_F(MainWindow, EnterInAnEditSwitchesOnAndF5SwitchesOff) {
    showAndActivate();
    window->ui().fEdit->setFocus();
    // Return in a line edit reaches the default button, which is why the ON button must keep that
    // role.
    QTest::keyClick(window->ui().fEdit, Qt::Key_Return);
    // True straight after the key, with no event loop run in between. The lamp and signalRunning()
    // follow later, so code that asks whether the tone is on must know which of the two states it
    // means.
    EXPECT_TRUE(window->core().playing());
    // The lamp turns lime only with the queued start notification.
    EXPECT_EQ(window->ui().LED->brushColor(), Red);
    ASSERT_TRUE(waitFor([this] { return window->ui().LED->brushColor() == Lime; }));
    EXPECT_TRUE(window->core().signalRunning());
    // The bandwidth cannot be changed while the signal runs; the list comes back once the output
    // has stopped.
    EXPECT_FALSE(window->ui().FSList->isEnabled());
    EXPECT_GT(sink->openCount(), 0);
    // Twice the default bandwidth of 11025.
    EXPECT_EQ(sink->openedFormat().rate, 22050);

    // F5 is one toggle: this press stops the tone, the next one below starts it again, and the
    // button then stops it. Each step waits for the lamp, so no notification of an earlier step is
    // still pending when the next begins.
    QTest::keyClick(window.get(), Qt::Key_F5);
    ASSERT_TRUE(waitFor([this] { return window->ui().LED->brushColor() == Red; }));
    EXPECT_FALSE(window->core().playing());
    EXPECT_FALSE(window->core().signalRunning());
    EXPECT_TRUE(window->ui().FSList->isEnabled());

    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_TRUE(window->core().playing());
    ASSERT_TRUE(waitFor([this] { return window->ui().LED->brushColor() == Lime; }));
    window->ui().OnButton->click();
    ASSERT_TRUE(waitFor([this] { return window->ui().LED->brushColor() == Red; }));
}

TEST_F(MainWindow, SoundCardFailureShowsTheMessageAndLeavesTheLampRed) {
    // Must be set up before the click, since the sink is opened while the click is handled.
    sink->failNextOpen("Device or resource busy");
    window->ui().OnButton->click();
    EXPECT_EQ(watcher.take(),
              std::vector<std::string>{"Soundcard Error! The system message returned by ALSA was: \n"
                                       "Device or resource busy"});
    // Runs whatever the failed start may have queued. A start notification sent by mistake would
    // turn the lamp lime here.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->ui().LED->brushColor(), Red);
    EXPECT_FALSE(window->core().playing());
    EXPECT_FALSE(window->core().signalRunning());
}

TEST_F(MainWindow, ClosingStopsTheOutputAtOnce) {
    showAndActivate();
    window->ui().OnButton->click();
    ASSERT_TRUE(window->core().playing());
    window->ui().Exit1->trigger();
    // No events are processed between the trigger and these checks: the close itself has to stop
    // the output and cannot leave that to a queued notification.
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->core().playing());
}

TEST_F(MainWindow, UnreadableFrequencyIsRepairedWhileTyping) {
    showAndActivate();
    window->ui().fEdit->setFocus();
    // Puts the cursor at the end without selecting anything, so the letters are added to 1000 and
    // do not replace it.
    window->ui().fEdit->end(false);
    QTest::keyClicks(window->ui().fEdit, QStringLiteral("abc"));
    EXPECT_EQ(window->ui().fEdit->text(), QStringLiteral("1000"));
    // Typing a decimal comma is fine.
    window->ui().fEdit->clear();
    // The handler runs after each key, so the half-typed "1," has to survive as well. The field
    // was cleared first; had the empty text been repaired at once, the typed characters would have
    // joined the repaired number.
    QTest::keyClicks(window->ui().fEdit, QStringLiteral("1,5"));
    EXPECT_EQ(window->ui().fEdit->text(), QStringLiteral("1,5"));
}

TEST_F(MainWindow, FractionalLevelShowsTheConversionErrorAndKeepsTheFactor) {
    window->ui().Amplitude->setText(QStringLiteral("80"));
    // A first, valid level moves the factor to 0.1, so that the check below shows a kept value.
    const float before = window->core().engineState().AmpFactor;
    EXPECT_NEAR(before, 0.1f, 1e-6f);
    window->ui().Amplitude->setText(QStringLiteral("50.5"));
    EXPECT_EQ(watcher.take(), std::vector<std::string>{"'50.5' is not a valid integer value"});
    // Exact equality is meant, although these are floats: after the conversion error nothing may
    // have been computed anew. The text stays as typed too, so field and factor differ until a
    // whole number is entered.
    EXPECT_EQ(window->core().engineState().AmpFactor, before);
    EXPECT_EQ(window->ui().Amplitude->text(), QStringLiteral("50.5"));
}

TEST_F(MainWindow, LeavingAFieldRecomputesButSwitchingWindowsDoesNot) {
    showAndActivate();
    // A field on a hidden page cannot take the focus, so the sweep page has to be in front first.
    window->ui().SignalType->setCurrentWidget(window->ui().Sweep);
    window->ui().fInit->setFocus();
    window->ui().fInit->clear();
    // Focus lost to another window: not "left".
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // The event is sent by hand and the field keeps the real focus. The setFocus() further down is
    // therefore a true change of focus and delivers the second, different kind of loss.
    QCoreApplication::sendEvent(window->ui().fInit, &away);
    EXPECT_EQ(window->ui().fInit->text(), QString());
    // Focus moved to another control of the window: left, so the recompute repairs the field.
    window->ui().fFinal->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(window->ui().fInit->text(), QStringLiteral("100"));

    window->ui().Amplitude->setFocus();
    window->ui().Amplitude->setText(QStringLiteral("050"));
    // Leaving by mouse counts just as leaving by Tab does. The recompute writes the number back,
    // so 050 becomes 50.
    window->ui().Duration->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(window->ui().Amplitude->text(), QStringLiteral("50"));
}

TEST_F(MainWindow, PulseFieldsFollowThePulseSwitchAtEveryActivation) {
    // A loaded preset could leave the pulse fields enabled with the switch off.
    window->ui().Pulses->setEnabled(true);
    window->ui().DutyCycle->setEnabled(true);
    window->ui().PulsesUpDown->setEnabled(true);
    window->ui().DutyCycleUpDown->setEnabled(true);
    // Becoming active runs the enabling rules, which override the states set above because the
    // pulse switch is off.
    showAndActivate();
    for (QWidget* w :
         {static_cast<QWidget*>(window->ui().Pulses), static_cast<QWidget*>(window->ui().DutyCycle),
          static_cast<QWidget*>(window->ui().PulsesUpDown),
          static_cast<QWidget*>(window->ui().DutyCycleUpDown)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(window->ui().WaveDevice->isEnabled());
    EXPECT_TRUE(window->ui().Sweep->isEnabled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tovin Generator 3.4"));
    // The application's title, for the message boxes; not the toolkit's display name, which would
    // be appended to every caption.
    EXPECT_EQ(applicationTitle(), QStringLiteral("Tovin Generator 3.4"));

    // Clicking the switch enables them and turns a pulse rate of 0 into 1.
    QTest::mouseClick(window->ui().PulsedOn, Qt::LeftButton);
    EXPECT_TRUE(window->ui().Pulses->isEnabled());
    EXPECT_TRUE(window->ui().DutyCycleUpDown->isEnabled());
    EXPECT_EQ(window->ui().Pulses->text(), QStringLiteral("1"));
    // A further activation while the switch is on must leave the pulse fields enabled: the rule
    // follows the switch and does not simply disable them.
    window->FormActivate();
    EXPECT_TRUE(window->ui().Pulses->isEnabled());
}

TEST_F(MainWindow, FirstStartDefaults) {
    EXPECT_EQ(window->ui().FSList->currentText(), QStringLiteral("11025"));
    EXPECT_EQ(window->ui().Buffers->currentText(), QStringLiteral("4"));
    EXPECT_EQ(window->ui().BufferSizeEdit->currentText(), QStringLiteral("16384"));
    EXPECT_EQ(window->ui().cboSoundQuality->currentText(), QStringLiteral("16 bit"));
    EXPECT_FALSE(window->ui().chkPositiveOffset->isChecked());
    // The sample rate is twice the bandwidth: 2 * 11025.
    EXPECT_EQ(window->core().sampleRate(), 22050);
    EXPECT_EQ(window->core().output().quantization(), 16);
    // The core counts real devices from 0, while the list has the default device in front. List
    // position 0 therefore becomes -1 here.
    EXPECT_EQ(window->core().output().waveDevice(), -1);
    EXPECT_EQ(window->ui().SignalType->currentWidget(), window->ui().Constant);
    EXPECT_TRUE(window->ui().chkLoop->isChecked());
    EXPECT_TRUE(window->ui().Logarithmic->isChecked());
    EXPECT_FALSE(window->ui().Sweep->isEnabled()); // until the first activation
    // No recompute ran at creation: the ratios are still the start values.
    EXPECT_EQ(window->core().engineState().StartRatio, 0.0f);
}

TEST_F(MainWindow, UserChoicesRunTheirHandlers) {
    // Bandwidth 5512.5 clamps a higher frequency and recomputes.
    window->ui().fEdit->setText(QStringLiteral("8000"));
    window->ui().FSList->setCurrentIndex(0);
    EXPECT_EQ(window->core().sampleRate(), 22050); // set by code: nothing ran
    emit window->ui().FSList->activated(0);
    // 2 * 5512.5, once the handler has run.
    EXPECT_EQ(window->core().sampleRate(), 11025);
    // The limit is 5512.5, but the field gets the whole number below it.
    EXPECT_EQ(window->ui().fEdit->text(), QStringLiteral("5512"));
    // The ratio is frequency over sample rate, about 0.49995 here. It shows that the recompute
    // used the cut frequency and the new rate, not the 8000 and 22050 from before.
    EXPECT_FLOAT_EQ(window->core().engineState().StartRatio, 5512.0f / 11025.0f);

    window->ui().cboSoundQuality->setCurrentIndex(0);
    emit window->ui().cboSoundQuality->activated(0);
    EXPECT_EQ(window->core().output().quantization(), 8);

    // A click on the pulse group recomputes: a pulse rate puts the mark on the switch.
    window->ui().Pulses->setText(QStringLiteral("5"));
    // Setting the text alone leaves the switch off; the click on the group is what brings the two
    // into line.
    EXPECT_FALSE(window->ui().PulsedOn->isChecked());
    QTest::mouseClick(window->ui().GroupBox3, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_TRUE(window->ui().PulsedOn->isChecked());
    EXPECT_EQ(window->core().engineState().PulsesPerSec, 5);
    EXPECT_TRUE(window->ui().Pulses->isEnabled());

    window->ui().WaveDevice->setCurrentIndex(2);
    emit window->ui().WaveDevice->activated(2);
    // List position 2 minus the default item in front gives device 1, the second card, which the
    // sink confirms below by its ALSA name.
    EXPECT_EQ(window->core().output().waveDevice(), 1);
    // The item opens the ALSA name it stands for.
    window->ui().OnButton->click();
    ASSERT_TRUE(window->core().playing());
    EXPECT_EQ(sink->openedDevice(), "test:Card B");
    window->ui().OnButton->click();
    EXPECT_FALSE(window->core().playing());
}

// One run of the device list test: the card names the window is given and whether the list with
// its label must be shown.
struct DeviceCase {
    std::vector<std::string> names;
    bool shown;
};

// Adds the parameter to the usual window fixture, so the test has both the helpers and GetParam().
class DeviceList : public WindowTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceList, IsHiddenOnlyWithExactlyOneDevice) {
    // Replaces the fixture's window with one that has this case's cards, because the list is
    // checked as it stands right after creation.
    window = makeWindow(GetParam().names);
    // isHidden() and not isVisible(): the window is not shown here, and a child of an unshown
    // window is never visible, whatever its own setting.
    EXPECT_EQ(window->ui().WaveDevice->isHidden(), !GetParam().shown);
    EXPECT_EQ(window->ui().Label11->isHidden(), !GetParam().shown);
    // One more than the cards, for the default item in front. With no card the count is 1, with
    // two it is 3.
    ASSERT_EQ(window->ui().WaveDevice->count(), static_cast<int>(GetParam().names.size()) + 1);
    EXPECT_EQ(window->ui().WaveDevice->itemText(0), QStringLiteral("Default ALSA Device"));
    for (size_t i = 0; i < GetParam().names.size(); ++i)
        EXPECT_EQ(window->ui().WaveDevice->itemText(static_cast<int>(i) + 1).toStdString(),
                  GetParam().names[i]);
    EXPECT_EQ(window->ui().WaveDevice->currentIndex(), 0);
}

// The numbers on both sides of the rule: no card and two cards show the list, one card hides it.
INSTANTIATE_TEST_SUITE_P(Counts, DeviceList,
                         ::testing::Values(DeviceCase{{}, true}, DeviceCase{{"Only Card"}, false},
                                           DeviceCase{{"Card A", "Card B"}, true}));

} // namespace
} // namespace tovin::testing

namespace tovin::testing {
namespace {

// Whatever is typed into a field, the window keeps running: errors only ever reach the user as
// the platform's conversion message.
TEST_F(MainWindow, OddTextsInEveryFieldNeverBreakTheWindow) {
    showAndActivate();
    // Empty and blank texts, lone signs, other alphabets, both number separators, numbers that are
    // no integers, and the 32-bit edge: 2147483647 still fits an int, 99999999999 does not. With
    // seven fields this makes 98 rounds.
    const QString texts[] = {QString(),
                             QStringLiteral("-"),
                             QStringLiteral(","),
                             QStringLiteral("1e99"),
                             QStringLiteral("nan"),
                             QStringLiteral("99999999999"),
                             QStringLiteral("0"),
                             QStringLiteral("-5"),
                             QStringLiteral("1.000,5"),
                             QStringLiteral("  "),
                             QStringLiteral("äöü"),
                             QStringLiteral("2147483647"),
                             QStringLiteral("7,5"),
                             QStringLiteral("0x10")};
    QLineEdit* fields[] = {window->ui().fEdit,    window->ui().fInit,     window->ui().fFinal,
                           window->ui().Duration, window->ui().Amplitude, window->ui().Pulses,
                           window->ui().DutyCycle};
    // A looping tone does not end by itself, so a round that starts one also has to go through the
    // stop below.
    window->ui().chkLoop->setChecked(true);
    for (QLineEdit* field : fields) {
        for (const QString& text : texts) {
            // An earlier round may have left the field disabled, as the pulse fields are while
            // their switch is off, and a disabled field takes no focus.
            if (!field->isEnabled())
                field->setEnabled(true);
            field->setFocus(Qt::TabFocusReason);
            field->setText(text);
            // Moving the focus within the window runs the recompute with the odd text before the
            // start is tried.
            window->ui().OnButton->setFocus(Qt::TabFocusReason); // leave the field
            window->OnButtonClick();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            // OnButtonClick() toggles. If the odd text kept the tone from starting, a second call
            // would start one instead of stopping it.
            if (window->core().playing())
                window->OnButtonClick();
            // The next text must begin with the output idle, or its first toggle would stop this
            // round's tone.
            EXPECT_TRUE(waitFor([this] { return !window->core().playing(); }))
                << field->objectName().toStdString() << " '" << text.toStdString() << "'";
            // A conversion message such as "'50.5' is not a valid integer value" is allowed; a
            // message without that phrase, a sound card error for instance, fails with the field
            // and text that caused it.
            for (const std::string& message : watcher.take())
                EXPECT_NE(message.find("is not a valid"), std::string::npos)
                    << field->objectName().toStdString() << " '" << text.toStdString() << "': " << message;
        }
        // After fEdit the sweep page comes to the front, so that fInit is on the visible page when
        // its turn comes.
        window->ui().SignalType->setCurrentWidget(field == window->ui().fEdit ? window->ui().Sweep
                                                                              : window->ui().Constant);
    }
}

} // namespace
} // namespace tovin::testing
