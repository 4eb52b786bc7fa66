// The signal view on a real X server while the generator plays through ALSA into a private
// PulseAudio null sink: it listens only while shown, draws a picture that moves with a sweep, reads
// the tone that is heard, and says when nothing sounds any more.
#include "GuiTestSupport.h"
#include "PulseServer.h"
#include "XServer.h"

#include "AlsaBackend.h"
#include "GeneratorCore.h"
#include "TfrmGenerator.h"
#include "TfrmSignalView.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

namespace tovin::testing {
namespace {

// What the X server holds of the window now.
QImage onScreen(QWidget* w) {
    return w->screen()->grabWindow(w->winId()).toImage();
}

int colours(const QImage& image) {
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

int loudestCell(const ChannelPicture& picture) {
    const auto& cells = picture.spectrum;
    return static_cast<int>(std::max_element(cells.begin(), cells.end()) - cells.begin());
}

TEST(SignalViewOnX, ShowsTheSweepThatIsHeard) {
    XServer x;
    if (!x.running())
        GTEST_SKIP() << "Xvfb did not start";
    qputenv("DISPLAY", QByteArray::fromStdString(x.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    ensureApplication();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    test::PulseServer pulse; // after the application: it takes DISPLAY from the environment
    ASSERT_TRUE(pulse.running()) << pulse.log();

    GeneratorSetup setup;
    setup.backend = makeAlsaBackend();
    TfrmGenerator window(std::move(setup));
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));
    auto& ui = window.ui();

    // A full-scale logarithmic sweep, 200 Hz to 4 kHz in 6 s, at 48000 samples/s.
    ui.FSList->setCurrentIndex(ui.FSList->findText(QStringLiteral("24000")));
    emit ui.FSList->activated(ui.FSList->currentIndex());
    ui.SignalType->setCurrentWidget(ui.Sweep);
    ui.fInit->setText(QStringLiteral("200"));
    ui.fFinal->setText(QStringLiteral("4000"));
    ui.Duration->setText(QStringLiteral("6"));
    ui.Amplitude->setText(QStringLiteral("100"));

    ui.SignalView1->trigger();
    auto* view = window.findChild<TfrmSignalView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitFor([&] { return view->isVisible() && view->picturesDrawn() > 0; }));
    QTest::qWait(200);
    const QImage silent = onScreen(view);

    ui.OnButton->click();
    ASSERT_TRUE(waitFor([&] { return window.core().playing(); }));
    ASSERT_TRUE(waitFor([&] { return view->analysis().sampleRate() == 48000; }));
    QTest::qWait(1200);
    const int drawnBefore = view->picturesDrawn();
    const QImage early = onScreen(view);
    const int earlyCell = loudestCell(view->analysis().channel(0));
    const ChannelPicture earlyPicture = view->analysis().channel(0);
    QTest::qWait(1500);
    const QImage later = onScreen(view);
    const int laterCell = loudestCell(view->analysis().channel(0));
    const int drawn = view->picturesDrawn() - drawnBefore;
    std::printf("signal view: %d pictures in 1.5 s while the sweep played\n", drawn);
    // However slowly a busy machine draws, it goes on drawing while the sweep (6 s) plays.
    EXPECT_TRUE(waitFor([&] { return view->picturesDrawn() - drawnBefore >= 5; }, 2500))
        << "it keeps drawing while the tone plays";

    // The picture is the sound: full scale, triggered, the spectrum's peak on the sweep's way up.
    EXPECT_TRUE(earlyPicture.triggered);
    EXPECT_NEAR(earlyPicture.levels.peakDb, 0.0, 0.3);
    EXPECT_NEAR(earlyPicture.levels.rmsDb, -3.01, 0.5);
    const LogFrequencyAxis axis(48000);
    const double cells = static_cast<double>(earlyPicture.spectrum.size());
    EXPECT_GT(earlyCell, axis.position(200) * cells);
    EXPECT_LT(laterCell, axis.position(4000) * cells + 3);
    EXPECT_GT(laterCell, earlyCell + 5) << "the sweep rises in the view";

    // What the X server shows: a many-coloured picture that changes as the sweep moves.
    EXPECT_GT(colours(early), 20);
    EXPECT_NE(early, later);
    EXPECT_NE(early, silent);

    // Stopped: the view says nothing sounds, and keeps still.
    ui.OnButton->click();
    ASSERT_TRUE(waitFor([&] { return !window.core().playing(); }));
    EXPECT_TRUE(waitFor([&] { return onScreen(view) == silent; }, 10000)) << "the silent picture again";
    const int drawnStopped = view->picturesDrawn();
    QTest::qWait(300);
    EXPECT_LE(view->picturesDrawn() - drawnStopped, 1) << "a silent output needs no new pictures";

    ui.SignalView1->trigger();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(window.core().output().tap(), nullptr);
}

} // namespace
} // namespace tovin::testing
