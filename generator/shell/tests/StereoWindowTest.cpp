// The per-ear options in the window: the group box for the options dialog, a switch-on with two
// channels and the options kept across a close.
#include "FieldMark.h"
#include "ShellTestSupport.h"
#include "StereoOptionsBox.h"
#include "TfrmSoundOptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tovin::testing {
namespace {

class StereoWindow : public WindowTest {
protected:
    QString settingsFile() const {
        return configHome.path() + QStringLiteral("/Vestrel/Tovin Generator.conf");
    }

    // Switches on, collects a few buffers as the sink plays them, and switches off.
    std::vector<std::uint8_t> playSome() {
        std::vector<std::uint8_t> played;
        onPlayed = [&](const std::uint8_t* data, int size) {
            played.insert(played.end(), data, data + size);
        };
        window->ui().OnButton->click();
        EXPECT_TRUE(waitFor([&] { return played.size() >= 65536; }));
        window->ui().OnButton->click();
        EXPECT_TRUE(waitFor([&] { return !window->core().output().Active(); }));
        onPlayed = {};
        return played;
    }
};

} // namespace

TEST(StereoOptionsBoxTest, ShowsAndReturnsTheOptionsInGerman) {
    ensureApplication();
    StereoOptionsBox box;
    EXPECT_TRUE(box.isCheckable());
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(box.options(), StereoOptions{}) << "a new box shows the options off";
    EXPECT_TRUE(box.title().startsWith(QStringLiteral("Stereo")));
    EXPECT_EQ(box.routeList()->itemText(1), QStringLiteral("Nur links"));
    EXPECT_EQ(box.invertBox()->text().remove(u'&'), QStringLiteral("Rechten Kanal umpolen"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{&box, box.routeList(), box.invertBox(), box.beatBox()}) {
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        EXPECT_FALSE(w->accessibleDescription().isEmpty()) << w->objectName().toStdString();
    }
    for (const StereoOptions& o : {StereoOptions{true, StereoRoute::Right, true, -10000},
                                   StereoOptions{true, StereoRoute::Left, false, 1},
                                   StereoOptions{true, StereoRoute::Both, false, 10000},
                                   StereoOptions{false, StereoRoute::Right, true, 1234}, StereoOptions{}}) {
        box.setOptions(o);
        EXPECT_EQ(box.options(), o) << routeName(o.route) << " " << o.beatCentiHz;
        EXPECT_EQ(box.routeList()->isEnabled(), o.on) << "a box that is off greys its controls";
    }
    // Typed the German way, with a comma; nothing beyond the range or finer than 0.01 Hz.
    box.setOptions({true, StereoRoute::Both, false, 0});
    box.beatBox()->selectAll();
    QTest::keyClicks(box.beatBox(), QStringLiteral("4,25"));
    EXPECT_EQ(box.options().beatCentiHz, 425);
    box.beatBox()->setValue(250.0);
    EXPECT_EQ(box.options().beatCentiHz, 10000);
    box.beatBox()->setValue(-3.14159);
    EXPECT_EQ(box.options().beatCentiHz, -314);
}

// Off, the output opens mono with the buffer size as set; on, with two channels and twice the bytes,
// so a buffer lasts as long; the route reaches the samples; the options are kept across a close.
TEST_F(StereoWindow, PlaysWithTheOptionsSetAndKeepsThem) {
    showAndActivate();
    playSome();
    EXPECT_EQ(sink->openedFormat().channels, 1);
    EXPECT_EQ(sink->openedBufferBytes(), 16384);

    const StereoOptions leftOnly{true, StereoRoute::Left, false, 0};
    window->setStereoOptions(leftOnly);
    const std::vector<std::uint8_t> played = playSome();
    EXPECT_EQ(sink->openedFormat().channels, 2);
    EXPECT_EQ(sink->openedBufferBytes(), 2 * 16384);
    int leftHeard = 0, rightHeard = 0;
    for (std::size_t f = 0; f + 4 <= played.size(); f += 4) {
        leftHeard += (played[f] | played[f + 1]) != 0;
        rightHeard += (played[f + 2] | played[f + 3]) != 0;
    }
    EXPECT_GT(leftHeard, 1000);
    EXPECT_EQ(rightHeard, 0);

    window->ui().Exit1->trigger();
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Stereo=1\nStereoRoute=1\nStereoInvertRight=0\nStereoBeat=0\n"));
    window = makeWindow({"Card A"});
    EXPECT_EQ(window->stereoOptions(), leftOnly);

    // Switched off again: the file holds none of the keys.
    window->setStereoOptions({});
    window->ui().Exit1->trigger();
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("Stereo"));
}

// The options dialog marks a beat that would take the right ear of the tone on screen to half the
// sample rate, as the main window marks a frequency field outside the range: red, with the reason as
// its hint; a beat that fits, a beat down or the left ear alone clear the mark.
TEST_F(StereoWindow, TheDialogMarksABeatTheRightEarCannotPlay) {
    watcher.setHandler([](QWidget* modal) { return qobject_cast<TfrmSoundOptions*>(modal) != nullptr; });
    showAndActivate();
    window->ui().fEdit->setText(QStringLiteral("11000"));
    window->setStereoOptions({true, StereoRoute::Both, false, 5000});
    window->ui().SoundOptions1->trigger();
    TfrmSoundOptions* dialog = window->soundOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    auto* box = dialog->findChild<StereoOptionsBox*>();
    ASSERT_NE(box, nullptr);
    auto* beat = box->beatBox()->findChild<QLineEdit*>();
    ASSERT_NE(beat, nullptr);
    EXPECT_TRUE(fieldMarked(beat)) << "11000 + 50 Hz at a bandwidth of 11025 Hz";
    EXPECT_TRUE(beat->toolTip().contains(QStringLiteral("11025"))) << beat->toolTip().toStdString();
    const QString description = StereoOptionsBox().beatBox()->accessibleDescription();
    EXPECT_TRUE(box->beatBox()->accessibleDescription().contains(QStringLiteral("rechte Ohr")));
    EXPECT_NE(box->beatBox()->accessibleDescription(), description) << "a screen reader hears why";
    box->beatBox()->setValue(20.0);
    EXPECT_FALSE(fieldMarked(beat));
    box->beatBox()->setValue(-50.0);
    EXPECT_FALSE(fieldMarked(beat));
    box->beatBox()->setValue(30.0);
    EXPECT_TRUE(fieldMarked(beat));
    box->routeList()->setCurrentIndex(static_cast<int>(StereoRoute::Left));
    EXPECT_FALSE(fieldMarked(beat)) << "the right ear plays nothing";
    box->routeList()->setCurrentIndex(static_cast<int>(StereoRoute::Right));
    EXPECT_TRUE(fieldMarked(beat));
    box->setChecked(false);
    EXPECT_FALSE(fieldMarked(beat)) << "mono";
    EXPECT_EQ(box->beatBox()->accessibleDescription(), description);
    dialog->btnCancel->click();
}

// The tone in force was accepted before the beat was set; with the beat its right ear would reach
// half the sample rate. Its fields are refused at ON, so it plays on, and without the beat: both
// ears the same, never the right folded back. A tone the beat fits plays with it.
TEST_F(StereoWindow, ATonePlaysWithoutABeatItsRightEarCannotTake) {
    showAndActivate();
    const auto differingFrames = [](const std::vector<std::uint8_t>& played) {
        int differing = 0;
        for (std::size_t f = 0; f + 4 <= played.size(); f += 4)
            differing += played[f] != played[f + 2] || played[f + 1] != played[f + 3];
        return differing;
    };
    for (const char* frequency : {"11000", "10000"}) {
        SCOPED_TRACE(frequency);
        window->setStereoOptions({});
        window->ui().fEdit->setText(QString::fromLatin1(frequency));
        playSome(); // accepted, in mono
        window->setStereoOptions({true, StereoRoute::Both, false, 5000});
        const std::vector<std::uint8_t> played = playSome();
        ASSERT_EQ(sink->openedFormat().channels, 2);
        if (std::string(frequency) == "11000")
            EXPECT_EQ(differingFrames(played), 0)
                << "the right ear must not play 11050 Hz at a bandwidth of 11025";
        else
            EXPECT_GT(differingFrames(played), 1000) << "10050 Hz fits";
    }
}

} // namespace tovin::testing
