// The main window's readouts as a user meets them: the level in dBFS beside the level field, the
// meter's unit after a calibration and its ceiling, the notes of the frequencies, note entry only
// with its option, the concert pitch, the calibration dialog and the time left of a tone.
#include "ShellTestSupport.h"

#include "FieldMark.h"
#include "TfrmCalibration.h"
#include "WaveFormList.h"
#include "WindowReadouts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace tovin::testing {
namespace {

using Readouts = WindowTest;

// Shown, with the text, and named for a screen reader with it.
void expectReadout(const QLabel* label, const QString& text) {
    EXPECT_TRUE(label->isVisibleTo(label->window())) << label->objectName().toStdString();
    EXPECT_EQ(label->text(), text) << label->objectName().toStdString();
    EXPECT_TRUE(label->accessibleName().endsWith(QStringLiteral(": ") + text))
        << label->accessibleName().toStdString();
}

TEST_F(Readouts, TheLevelAndTheNotesFollowTheFields) {
    showAndActivate();
    TfrmGeneratorUi& ui = window->ui();
    WindowReadouts& r = window->readouts();
    ui.Amplitude->setText(QStringLiteral("80"));
    expectReadout(r.lblPeak, QStringLiteral("-20,0 dBFS"));
    expectReadout(r.lblRms, QStringLiteral("RMS -23,0 dBFS"));
    EXPECT_FALSE(r.lblMeter->isVisibleTo(window.get())) << "no calibration, no meter";
    EXPECT_LT(r.lblPeak->geometry().right(), r.lblRms->x());
    ui.WaveForm->setCurrentIndex(1);
    expectReadout(r.lblRms, QStringLiteral("RMS -20,0 dBFS"));
    ui.WaveForm->setCurrentIndex(2);
    expectReadout(r.lblRms, QStringLiteral("RMS -24,8 dBFS"));
    ui.WaveForm->setCurrentIndex(0);
    ui.chkPositiveOffset->setChecked(true);
    expectReadout(r.lblPeak, QStringLiteral("-5,2 dBFS"));
    ui.chkPositiveOffset->setChecked(false);

    ui.fEdit->setText(QStringLiteral("440"));
    expectReadout(r.lblConstantNote, QStringLiteral("A4"));
    ui.fEdit->setText(QStringLiteral("1000"));
    expectReadout(r.lblConstantNote, QStringLiteral("B5 +21 ct"));
    ui.SignalType->setCurrentWidget(ui.Sweep);
    ui.fInit->setText(QStringLiteral("261.63"));
    ui.fFinal->setText(QStringLiteral("554,37"));
    expectReadout(r.lblStartNote, QStringLiteral("C4"));
    expectReadout(r.lblEndNote, QStringLiteral("C#5"));
    // Every control where it was: the readouts fit in between.
    EXPECT_EQ(ui.Amplitude->geometry(), QRect(8, 193, 47, 24));
    EXPECT_EQ(ui.fInit->geometry(), QRect(13, 21, 49, 24));
    EXPECT_LE(r.lblStartNote->geometry().bottom(), ui.Logarithmic->y() + 2);
    EXPECT_LE(r.lblEndNote->geometry().right(), ui.Sweep->width());
}

TEST_F(Readouts, WithoutNoteEntryEveryFieldReadsAsSpecified) {
    showAndActivate();
    TfrmGeneratorUi& ui = window->ui();
    ASSERT_FALSE(ui.NoteEntry1->isChecked()) << "off by default";
    ui.fEdit->setFocus();
    ui.fEdit->selectAll();
    QTest::keyClicks(ui.fEdit, QStringLiteral("A"));
    EXPECT_EQ(ui.fEdit->text(), QStringLiteral("1000")) << "an unreadable frequency becomes 1000 at once";
    ui.SignalType->setCurrentWidget(ui.Sweep);
    ui.fInit->setFocus();
    ui.fInit->selectAll();
    QTest::keyClicks(ui.fInit, QStringLiteral("c#"));
    EXPECT_EQ(ui.fInit->text(), QStringLiteral("1000")) << "and \"1000#\" again";
}

TEST_F(Readouts, NoteEntryTurnsATypedNoteIntoItsFrequency) {
    showAndActivate();
    TfrmGeneratorUi& ui = window->ui();
    ui.NoteEntry1->setChecked(true);
    ui.fEdit->setFocus();
    ui.fEdit->selectAll();
    QTest::keyClicks(ui.fEdit, QStringLiteral("c#5"));
    EXPECT_EQ(ui.fEdit->text(), QStringLiteral("c#5")) << "left alone while it is typed";
    expectReadout(window->readouts().lblConstantNote, QStringLiteral("= 554.37 Hz"));
    // Leaving the field: the frequency, before the recompute reads it.
    ui.Duration->setFocus();
    EXPECT_EQ(ui.fEdit->text(), QStringLiteral("554.37"));
    EXPECT_NEAR(window->core().engineState().StartRatio * 22050.0, 554.37, 0.01);
    expectReadout(window->readouts().lblConstantNote, QStringLiteral("C#5"));
    // ON with a note still in the field: it becomes its frequency first, at the concert pitch set.
    window->setConcertPitch(442.0);
    ui.fEdit->setFocus();
    ui.fEdit->selectAll();
    QTest::keyClicks(ui.fEdit, QStringLiteral("A4"));
    window->OnButtonClick();
    EXPECT_EQ(ui.fEdit->text(), QStringLiteral("442"));
    EXPECT_TRUE(window->core().playing());
    window->core().stop();
    // A text that is no note is repaired as ever when the field is left.
    ui.fEdit->setFocus();
    ui.fEdit->selectAll();
    QTest::keyClicks(ui.fEdit, QStringLiteral("C#"));
    ui.Duration->setFocus();
    EXPECT_EQ(ui.fEdit->text(), QStringLiteral("1000"));
}

TEST_F(Readouts, ACalibrationShowsTheMetersUnitAndItsCeilingHolds) {
    showAndActivate();
    TfrmGeneratorUi& ui = window->ui();
    WindowReadouts& r = window->readouts();
    ui.Amplitude->setText(QStringLiteral("80"));
    window->setChosenCalibration(Calibration{MeterUnit::SoundPressure, 74.0, 80, 1000.0, 90.0});
    expectReadout(r.lblMeter, QStringLiteral("\u2248 74,0 dB SPL"));
    EXPECT_FALSE(fieldMarked(ui.Amplitude));
    // Above the ceiling: refused, the highest level allowed instead, red with the reason.
    ui.Amplitude->setText(QStringLiteral("99"));
    EXPECT_EQ(ui.Amplitude->text(), QStringLiteral("96"));
    EXPECT_TRUE(fieldMarked(ui.Amplitude));
    EXPECT_TRUE(ui.Amplitude->toolTip().contains(QStringLiteral("Obergrenze 90,0 dB SPL")));
    EXPECT_NEAR(window->core().engineState().AmpFactor, std::pow(10.0, -4.0 / 20.0), 1e-6);
    // A square carries 3 dB more: the level comes down again.
    ui.WaveForm->setCurrentIndex(1);
    EXPECT_EQ(ui.Amplitude->text(), QStringLiteral("92"));
    EXPECT_TRUE(fieldMarked(ui.Amplitude));
    ui.Amplitude->setText(QStringLiteral("70"));
    EXPECT_FALSE(fieldMarked(ui.Amplitude));
    ui.WaveForm->setCurrentIndex(0);
    // Another device has no calibration of its own.
    ui.WaveDevice->setCurrentIndex(2);
    EXPECT_FALSE(r.lblMeter->isVisibleTo(window.get()));
    ui.Amplitude->setText(QStringLiteral("100"));
    EXPECT_EQ(ui.Amplitude->text(), QStringLiteral("100"));
    ui.WaveDevice->setCurrentIndex(0);
    EXPECT_EQ(ui.Amplitude->text(), QStringLiteral("96")) << "back on the calibrated device";
    window->setChosenCalibration(Calibration{MeterUnit::Volts, 0.775, 80, 1000.0, std::nullopt});
    ui.Amplitude->setText(QStringLiteral("80"));
    expectReadout(r.lblMeter, QStringLiteral("0,775 V = 0,0 dBu"));

    // Kept with the settings, by device, and gone again with the calibration.
    ASSERT_TRUE(window->WriteStoredSettings());
    const QString file = configHome.path() + QStringLiteral("/Vestrel/Tovin Generator.conf");
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value(QStringLiteral("Calibration1Device")).toString(),
              QStringLiteral("default"));
    window->setChosenCalibration(std::nullopt);
    ASSERT_TRUE(window->WriteStoredSettings());
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).allKeys().size(), 9) << "exactly the nine again";
}

TEST_F(Readouts, TheCalibrationDialogPlaysTheReferenceAndTakesTheMeter) {
    showAndActivate();
    TfrmGeneratorUi& ui = window->ui();
    ui.fEdit->setText(QStringLiteral("250"));
    ui.chkLoop->setChecked(false);
    window->Calibrate1Click();
    TfrmCalibration* dialog = window->calibrationDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->edtFrequency->text(), QStringLiteral("1000"));
    EXPECT_EQ(dialog->edtLevel->value(), 80);
    EXPECT_EQ(dialog->lblLevelDbfs->text(), QStringLiteral("-20,0 dBFS, RMS -23,0 dBFS"));
    QTest::mouseClick(dialog->btnReference, Qt::LeftButton);
    EXPECT_TRUE(window->core().playing());
    EXPECT_EQ(ui.fEdit->text(), QStringLiteral("1000"));
    EXPECT_EQ(ui.Amplitude->text(), QStringLiteral("80"));
    EXPECT_TRUE(ui.chkLoop->isChecked());
    // A wrong reading keeps the dialog open with the field marked.
    dialog->edtReading->setText(QStringLiteral("laut"));
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(fieldMarked(dialog->edtReading));
    dialog->edtReading->setText(QStringLiteral("74,5"));
    dialog->edtCeiling->setText(QStringLiteral("90"));
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // The reference stopped and the fields are back.
    EXPECT_FALSE(window->core().playing());
    EXPECT_EQ(ui.fEdit->text(), QStringLiteral("250"));
    EXPECT_FALSE(ui.chkLoop->isChecked());
    ASSERT_NE(window->chosenCalibration(), nullptr);
    EXPECT_EQ(*window->chosenCalibration(), (Calibration{MeterUnit::SoundPressure, 74.5, 80, 1000.0, 90.0}));
}

TEST_F(Readouts, ATonePlayingOnceShowsItsTimeLeft) {
    showAndActivate();
    TfrmGeneratorUi& ui = window->ui();
    QLabel* left = window->readouts().lblTimeLeft;
    // What the readout says while the sink plays each buffer.
    std::vector<QString> seen;
    onPlayed = [&](const std::uint8_t*, int) {
        const QString text = left->isVisibleTo(window.get()) ? left->text() : QString();
        if (seen.empty() || seen.back() != text)
            seen.push_back(text);
    };
    ui.chkLoop->setChecked(false);
    ui.Duration->setText(QStringLiteral("3"));
    window->OnButtonClick();
    ASSERT_TRUE(tovin::test::runUntil([&] { return !window->core().playing(); }, 10000));
    bool counted = false;
    for (const QString& text : seen)
        counted = counted || text == QStringLiteral("noch 0:03") || text == QStringLiteral("noch 0:02");
    EXPECT_TRUE(counted) << (seen.empty() ? std::string() : seen.back().toStdString());
    // The window hears of the end after the output has stopped, however soon a fast machine looks.
    EXPECT_TRUE(tovin::test::runUntil([&] { return !left->isVisibleTo(window.get()); }, 10000))
        << "gone with the tone";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tovin Generator 3.4")) << "the caption stays";

    // A loop has no end: nothing is shown.
    seen.clear();
    ui.chkLoop->setChecked(true);
    int buffers = 0;
    onPlayed = [&](const std::uint8_t*, int) {
        ++buffers;
        if (left->isVisibleTo(window.get()))
            seen.push_back(left->text());
    };
    window->OnButtonClick();
    ASSERT_TRUE(tovin::test::runUntil([&] { return buffers > 8; }, 10000));
    window->core().stop();
    EXPECT_TRUE(seen.empty()) << seen.front().toStdString();
}

} // namespace
} // namespace tovin::testing
