// "Frequenzgang messen" on a real X server, measuring through ALSA into a private PulseAudio
// server whose null sink is the default device and whose monitor the default capture device: its
// German controls, a measurement with its findings and picture, a reference divided out of the
// next one, saving, and a close that stops a running measurement.
#include "GuiTestSupport.h"
#include "PulseServer.h"
#include "XServer.h"

#include "GeneratorCore.h"
#include "OfflineSink.h"
#include "TfrmGenerator.h"
#include "TfrmMeasure.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace tovin::testing {
namespace {

bool pactl(const QStringList& args) {
    return QProcess::execute("pactl", args) == 0;
}

// Start, and wait for the end of the measurement.
bool measure(TfrmMeasure& dialog) {
    dialog.btnStart->click();
    if (!dialog.measurement().running())
        return false;
    EXPECT_EQ(dialog.btnStart->text(), QStringLiteral("&Abbrechen"));
    return waitFor([&] { return !dialog.measurement().running(); }, 60000);
}

double worstLevelFrom(const FrequencyResponse& r, double level) {
    double worst = 0;
    for (const double v : r.levelDb)
        worst = std::max(worst, std::abs(v - level));
    return worst;
}

TEST(MeasureWindow, MeasuresTheLoopbackAndDividesAReferenceOut) {
    XServer x;
    if (!x.running())
        GTEST_SKIP() << "Xvfb did not start";
    qputenv("DISPLAY", QByteArray::fromStdString(x.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    ensureApplication();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    test::PulseServer pulse;
    ASSERT_TRUE(pulse.running()) << pulse.log();
    ASSERT_TRUE(pulse.addLoopbackSink("measure", 48000));
    ASSERT_TRUE(pactl({"set-default-sink", "measure"}));
    ASSERT_TRUE(pactl({"set-default-source", "measure.monitor"}));
    ModalWatcher watcher;
    watcher.setHandler([](QWidget* modal) { return qobject_cast<TfrmMeasure*>(modal) != nullptr; });

    GeneratorSetup setup;
    setup.backend = std::make_unique<OfflineSink>();
    TfrmGenerator window(std::move(setup));
    ASSERT_TRUE(showAndActivate(window));

    QAction* item = window.ui().MeasureResponse1;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Frequenzgang &messen..."));
    EXPECT_TRUE(window.ui().Recall1->actions().contains(item));
    item->trigger();
    TfrmMeasure* dialog = window.measureDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Frequenzgang messen"));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->cboOutputDevice->itemText(0), QStringLiteral("Standard-Wiedergabegerät"));
    EXPECT_EQ(dialog->cboCaptureDevice->itemText(0), QStringLiteral("Standard-Aufnahmegerät"));
    EXPECT_EQ(dialog->edtLevel->value(), 90);
    EXPECT_EQ(dialog->edtLength->value(), 5);
    EXPECT_EQ(dialog->cboBandwidth->currentText(), QStringLiteral("24000"));
    EXPECT_EQ(dialog->btnStart->text(), QStringLiteral("&Start"));
    EXPECT_FALSE(dialog->btnSaveCsv->isEnabled());
    EXPECT_FALSE(dialog->btnKeepReference->isEnabled());
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (w->objectName().startsWith("cbo") || w->objectName().startsWith("edt") ||
            w->objectName().startsWith("btn")) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }

    // The sink at half volume: the loopback then reads 20 log10(0.5^3) = -18,06 dB everywhere.
    ASSERT_TRUE(pactl({"set-sink-volume", "measure", "50%"}));
    dialog->edtLength->setValue(2);
    ASSERT_TRUE(measure(*dialog)) << dialog->lblFindings->text().toStdString();
    ASSERT_TRUE(dialog->shownResponse()) << dialog->lblFindings->text().toStdString();
    const double half = 60 * std::log10(0.5);
    std::printf("dialog, sink at 50 %%: within %.4f dB of %.2f dB; %s\n",
                worstLevelFrom(*dialog->shownResponse(), half), half,
                dialog->lblFindings->text().section('\n', 0, 0).toStdString().c_str());
    EXPECT_LT(worstLevelFrom(*dialog->shownResponse(), half), 0.1);
    EXPECT_TRUE(dialog->lblFindings->text().startsWith(QStringLiteral("Latenz: ")));
    EXPECT_EQ(dialog->barProgress->value(), dialog->barProgress->maximum());
    EXPECT_TRUE(dialog->btnSaveCsv->isEnabled());

    // What the X server shows of the picture: the response's colour across the upper panel, once
    // the picture has been painted there (however long a busy machine takes).
    const QPoint at = dialog->imgResponse->mapTo(dialog, QPoint(0, 0));
    int blue = 0;
    int width = 0;
    EXPECT_TRUE(waitFor([&] {
        const QImage shown = dialog->screen()
                                 ->grabWindow(dialog->winId(), at.x(), at.y(), dialog->imgResponse->width(),
                                              dialog->imgResponse->height())
                                 .toImage();
        blue = 0;
        width = shown.width();
        for (int y = 0; y < shown.height(); ++y)
            for (int x0 = 0; x0 < shown.width(); ++x0)
                blue += shown.pixel(x0, y) == qRgb(20, 70, 170);
        return blue > width / 2;
    })) << blue
        << " pixels of the response's colour";

    // Kept as the reference, the same path measures flat.
    dialog->btnKeepReference->click();
    EXPECT_TRUE(dialog->hasReference());
    EXPECT_TRUE(dialog->lblReference->text().startsWith(QStringLiteral("Referenz: Messung von ")));
    ASSERT_TRUE(measure(*dialog));
    ASSERT_TRUE(dialog->shownResponse()) << dialog->lblFindings->text().toStdString();
    std::printf("dialog, with that reference: within %.4f dB of 0 dB\n",
                worstLevelFrom(*dialog->shownResponse(), 0));
    EXPECT_LT(worstLevelFrom(*dialog->shownResponse(), 0), 0.05);

    QTemporaryDir dir;
    EXPECT_EQ(dialog->saveCsv(dir.filePath("m.csv")), QString());
    EXPECT_EQ(dialog->savePng(dir.filePath("m.png")), QString());
    QFile csv(dir.filePath("m.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll().count('\n'), 481);
    EXPECT_FALSE(QImage(dir.filePath("m.png")).isNull());
    dialog->btnDropReference->click();
    EXPECT_FALSE(dialog->hasReference());

    // A microphone's calibration file as the reference: its levels come off the next measurement.
    {
        QFile cal(dir.filePath("mic.txt"));
        ASSERT_TRUE(cal.open(QIODevice::WriteOnly));
        cal.write("\"Sens Factor =-1.2dB\"\n10 -18.06\n30000 -18.06\n");
    }
    EXPECT_EQ(dialog->loadReference(dir.filePath("mic.txt")), QString());
    EXPECT_EQ(dialog->lblReference->text(), QStringLiteral("Referenz: mic.txt, wird herausgeteilt"));
    ASSERT_TRUE(measure(*dialog));
    ASSERT_TRUE(dialog->shownResponse());
    EXPECT_LT(worstLevelFrom(*dialog->shownResponse(), 0), 0.1);
    EXPECT_TRUE(dialog->loadReference(dir.filePath("none.txt")).startsWith(QStringLiteral("Die Referenz ")));
    dialog->btnDropReference->click();

    // A ceiling in the default device's calibration holds for the sweep: level 90 would read
    // 90 dB SPL where 85 are allowed.
    Calibration calibration;
    calibration.reading = 80;
    calibration.level = 80;
    calibration.ceiling = 85;
    dialog->setCalibrations({{"default", calibration}});
    dialog->btnStart->click();
    EXPECT_FALSE(dialog->measurement().running());
    EXPECT_TRUE(dialog->lblFindings->text().startsWith(QStringLiteral("Obergrenze 85,0 dB SPL")))
        << dialog->lblFindings->text().toStdString();
    EXPECT_TRUE(
        dialog->lblFindings->text().endsWith(QStringLiteral("; der Sweep wird nicht lauter gespielt")));
    dialog->edtLevel->setValue(85);
    dialog->btnStart->click();
    EXPECT_TRUE(dialog->measurement().running());
    dialog->measurement().cancel();
    dialog->setCalibrations({});

    // Closing while it measures stops it: nothing plays on behind the closed dialog.
    dialog->btnStart->click();
    ASSERT_TRUE(dialog->measurement().running());
    waitFor([] { return false; }, 500);
    dialog->btnClose->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->measurement().running());
    EXPECT_EQ(dialog->lblFindings->text(), QStringLiteral("Die Messung wurde abgebrochen"));
    EXPECT_TRUE(watcher.seen().empty());
}

} // namespace
} // namespace tovin::testing
