// The signal view's menu item, window and stored check mark, on the offscreen platform.
#include "ShellTestSupport.h"

#include "SignalViewLayout.h"
#include "SignalViewPainter.h"
#include "TfrmSignalView.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovin::testing {
namespace {

// Drives the checkable menu item through a real main window and follows three things that must
// agree: the item's mark, the view found among the window's children, and the tap on the core's
// output. The view is looked up afresh at each call, because it does not exist before its first
// showing. The second test leaves one window through Exit1 and builds another over the same
// configHome, so only the settings file carries the mark across.
class SignalViewWindowTest : public WindowTest {
protected:
    QAction* item() { return window->ui().SignalView1; }
    TfrmSignalView* view() { return window->findChild<TfrmSignalView*>(); }
    QString settingsFile() const {
        return configHome.path() + QStringLiteral("/Vestrel/Tovin Generator.conf");
    }
};

TEST_F(SignalViewWindowTest, TheOptionenItemShowsAndHidesTheView) {
    ASSERT_NE(item(), nullptr);
    EXPECT_EQ(item()->objectName(), QStringLiteral("SignalView1"));
    EXPECT_EQ(item()->text(), QStringLiteral("&Signalansicht anzeigen"));
    EXPECT_EQ(item()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_TRUE(item()->isCheckable());
    EXPECT_FALSE(item()->isChecked());
    const QList<QAction*> items = window->ui().Recall1->actions();
    ASSERT_GE(items.size(), 2);
    // An item missing from the menu gives -1, which can't equal the slider's index plus one, as
    // that is at least 0.
    EXPECT_EQ(items.indexOf(item()), items.indexOf(window->ui().FreqSlider1) + 1);
    EXPECT_EQ(view(), nullptr) << "made at its first showing";
    EXPECT_EQ(window->core().output().tap(), nullptr);

    item()->trigger();
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(view()->isVisible());
    EXPECT_EQ(view()->windowTitle(), QStringLiteral("Signalansicht"));
    EXPECT_NE(window->core().output().tap(), nullptr) << "shown: it listens";
    EXPECT_TRUE(waitFor([&] { return view()->picturesDrawn() > 0; }));

    item()->trigger();
    EXPECT_FALSE(item()->isChecked());
    EXPECT_FALSE(view()->isVisible());
    EXPECT_EQ(window->core().output().tap(), nullptr) << "hidden: nothing is handed over";
    // Counted after hiding; qWait keeps the event loop running, so a drawing timer still going
    // would raise it.
    const int drawn = view()->picturesDrawn();
    QTest::qWait(200);
    EXPECT_EQ(view()->picturesDrawn(), drawn) << "hidden: nothing is drawn";

    // Closing the window takes the check mark away.
    item()->trigger();
    EXPECT_TRUE(view()->isVisible());
    view()->close();
    EXPECT_FALSE(item()->isChecked());
    EXPECT_EQ(window->core().output().tap(), nullptr);
}

TEST_F(SignalViewWindowTest, TheCheckMarkIsStoredBesideTheSliders) {
    showAndActivate();
    item()->trigger();
    window->ui().Exit1->trigger();
    EXPECT_FALSE(view() && view()->isVisible()) << "the view goes with the main window";
    {
        const QSettings stored(settingsFile(), QSettings::IniFormat);
        EXPECT_EQ(stored.value("SignalView").toString(), QStringLiteral("1"));
        EXPECT_EQ(stored.value("FreqSlider1").toString(), QStringLiteral("0"));
        EXPECT_EQ(stored.allKeys().size(), 10);
    }

    // The next start restores the mark, and the view comes with the main window.
    window = makeWindow({"Card A"});
    EXPECT_TRUE(item()->isChecked());
    EXPECT_EQ(view(), nullptr) << "not before the main window is shown";
    showAndActivate();
    // It follows once the main window is exposed, which may come after the main window is active.
    ASSERT_TRUE(waitFor([&] { return view() && view()->isVisible(); }));

    // Closed by the user, it is not stored: the file holds the nine again.
    view()->close();
    window->ui().Exit1->trigger();
    const QSettings stored(settingsFile(), QSettings::IniFormat);
    EXPECT_FALSE(stored.contains("SignalView"));
    EXPECT_EQ(stored.allKeys().size(), 9);
}

// The view's first place: beside the main window where a side has room (as wide as fits), below or
// above where none has, over the main window's side where nothing else fits; always on the screen.
TEST(SignalViewPlace, BesideTheMainWindowWhereTheScreenAllows) {
    const QSize size(760, 520), minimum(480, 320);
    const QMargins frame(1, 20, 1, 1);
    const QRect main(600, 353, 654, 394); // a frame near the centre of 1920 x 1080
    const struct {
        const char* what;
        QRect screen;
        QRect mainFrame;
        QRect expected; // client geometry
    } cases[] = {
        {"right, as wide as fits", QRect(0, 0, 1920, 1080), main, QRect(1263, 373, 656, 520)},
        {"right, whole", QRect(0, 0, 1920, 1080), QRect(10, 10, 654, 394), QRect(673, 30, 760, 520)},
        {"left, where it has more room", QRect(0, 0, 1920, 1080), QRect(1200, 10, 654, 394),
         QRect(1200 - 8 - 762 + 1, 30, 760, 520)},
        {"below", QRect(0, 0, 1024, 1200), QRect(185, 10, 654, 394), QRect(186, 432, 760, 520)},
        {"over its side", QRect(0, 0, 1024, 768), QRect(185, 187, 654, 394),
         QRect(1024 - 762 + 1, 207, 760, 520)},
    };
    for (const auto& c : cases) {
        const QRect placed = SignalViewControl::placeBeside(c.mainFrame, size, minimum, c.screen, frame);
        EXPECT_EQ(placed, c.expected) << c.what;
        const QRect outer = placed.marginsAdded(frame);
        EXPECT_TRUE(c.screen.contains(outer)) << c.what;
        EXPECT_GE(placed.width(), minimum.width()) << c.what;
    }
}

// A played signal fed by hand: tones of the given frequencies and levels, one per channel, in
// 16-bit buffers of 4096 frames; the clock moves with them.
class HandFedSignal {
public:
    explicit HandFedSignal(int rate) : m_rate(rate), m_signal(1.0, [this] { return m_now; }) {}
    PlayedSignal& signal() { return m_signal; }

    // One buffer; amplitude 0 in every channel is silence.
    void play(const std::vector<double>& frequencies, double amplitude) {
        const int frames = 4096;
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < frames; ++i, ++m_frame)
            for (const double f : frequencies) {
                const auto s = static_cast<std::int16_t>(
                    std::lround(32767 * amplitude * std::sin(2 * std::numbers::pi * f * m_frame / m_rate)));
                bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
                bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
            }
        m_signal.playing(bytes.data(), static_cast<int>(bytes.size()),
                         AudioFormat{static_cast<int>(frequencies.size()), m_rate, SampleEncoding::Signed16});
        m_now += 1000.0 * frames / m_rate;
    }
    void stop() { m_signal.stopped(); }

private:
    int m_rate;
    double m_now = 0;
    std::int64_t m_frame = 0;
    PlayedSignal m_signal;
};

// Drawing only what moved, and of that only the strips the traces pass through, leaves the very
// pixels that drawing the whole picture gives: over a sweep, level changes, a stop and a restart,
// in one and in two channels.
TEST(SignalViewPainterTest, DrawingWhatMovedGivesTheWholePicture) {
    ensureApplication();
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        HandFedSignal fed(48000);
        SignalAnalysis analysis(fed.signal(), 320);
        SignalViewPainter incremental;
        const QRect area(0, 0, 760, 520);
        QImage screen(area.size(), QImage::Format_ARGB32_Premultiplied);
        screen.fill(Qt::magenta); // anything the painter leaves undrawn shows
        int drawn = 0, partly = 0;
        for (int step = 0; step < 40; ++step) {
            const double f = 200 * std::pow(1.08, step);
            if (step == 25)
                fed.stop();
            else if (step < 25 || step > 28)
                fed.play(channels == 1 ? std::vector<double>{f} : std::vector<double>{f, f * 1.01},
                         step % 7 == 3 ? 0.3 : 1.0);
            analysis.update();
            const QRect asked = incremental.take(area, analysis, fed.signal().sounding());
            if (asked.isEmpty())
                continue;
            {
                QPainter p(&screen);
                p.setClipRect(asked); // as the window's paint event clips
                incremental.paint(p, QRegion(asked));
            }
            ++drawn;
            partly += asked != area;

            SignalViewPainter whole;
            whole.take(area, analysis, fed.signal().sounding());
            QImage expected(area.size(), QImage::Format_ARGB32_Premultiplied);
            {
                QPainter p(&expected);
                whole.paint(p, QRegion(area));
            }
            ASSERT_EQ(screen, expected) << "after step " << step << " (" << f << " Hz)";
        }
        EXPECT_GT(drawn, 30);
        EXPECT_GT(partly, 20) << "most pictures draw only what moved";
    }
}

// Every label, name and readout of the view lies within its panel and runs into no other, at the
// smallest and larger sizes, for every time base and sample rate, in one and in two channels:
// "10 ms" at the right edge is not cut, "-1" does not sit on "0 ms".
TEST(SignalViewPainterTest, NoTextIsCutOrRunsIntoAnother) {
    ensureApplication();
    const QFontMetrics fm(signal_view::font());
    for (const int rate : {11025, 48000, 96000})
        for (const int channels : {1, 2})
            for (const double frequency : {5000.0, 523.0, 150.0, 40.0, 10.0})
                for (const QSize size : {QSize(480, 320), QSize(760, 520), QSize(1400, 900)}) {
                    HandFedSignal fed(rate);
                    SignalAnalysis analysis(fed.signal(), 320);
                    for (int b = 0; b < 6; ++b)
                        fed.play(std::vector<double>(static_cast<std::size_t>(channels), frequency), 1.0);
                    analysis.update();
                    const std::string where =
                        std::to_string(rate) + " samples/s, " + std::to_string(channels) + " channels, " +
                        std::to_string(analysis.scopeMs()) + " ms, " + std::to_string(size.width()) + "x" +
                        std::to_string(size.height());
                    const std::vector<SignalViewText> texts =
                        signal_view::texts(QRect(QPoint(0, 0), size), analysis);
                    std::vector<QRect> inked;
                    for (const SignalViewText& t : texts) {
                        const QRect ink = fm.boundingRect(t.box, t.flags, t.text);
                        EXPECT_TRUE(t.panel.contains(ink))
                            << t.text.toStdString() << " leaves its panel, " << where;
                        for (std::size_t i = 0; i < inked.size(); ++i)
                            EXPECT_FALSE(ink.intersects(inked[i]))
                                << t.text.toStdString() << " runs into " << texts[i].text.toStdString()
                                << ", " << where;
                        inked.push_back(ink);
                    }
                    // The time axis is labelled at both ends.
                    const auto labelled = [&](const QString& text) {
                        return std::any_of(texts.begin(), texts.end(),
                                           [&](const SignalViewText& t) { return t.text == text; });
                    };
                    EXPECT_TRUE(labelled(QStringLiteral("0 ms"))) << where;
                    EXPECT_TRUE(labelled(QString::number(analysis.scopeMs()) + QStringLiteral(" ms")))
                        << where;
                }
}

} // namespace
} // namespace tovin::testing
