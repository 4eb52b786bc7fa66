// A script built in the editor through its controls plays in the generator exactly as the same
// script written by hand.
#include "EditorTestSupport.h"
#include "TabControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>
#include <QTabBar>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tovin::editor::testing {
namespace {

class EditorRoundTrip : public EditorWindowTest {
protected:
    // Renders `script` with the generator's offline renderer; returns the WAV's bytes.
    std::string render(const QString& script, const QString& wav) {
        QProcess process;
        process.start(QStringLiteral(TOVINATOR_PROGRAM),
                      {QStringLiteral("--render"), path(wav), QStringLiteral("--bandwidth"),
                       QStringLiteral("11025"), script});
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return readFile(wav);
    }

    void choose(int command) { window->Command->setCurrentIndex(command); }
};

TEST_F(EditorRoundTrip, ScriptMadeInTheEditorRendersAsTheHandWrittenOne) {
    // Line 1: a 440 Hz tone of 1 s at level 80 (slider), unpulsed.
    choose(0);
    window->fInit->setText(QStringLiteral("440"));
    window->Duration->setText(QStringLiteral("1"));
    window->barAmplitude->setValue(20);
    // Line 2: a delay of 1 s.
    window->AddLine1->trigger();
    choose(2);
    window->Duration->setText(QStringLiteral("1"));
    // Line 3: a logarithmic sweep 200 to 800 Hz in 1 s, 4 pulses per second at 50 %, level 90.
    window->AddLine1->trigger();
    choose(1);
    window->fInit->setText(QStringLiteral("200"));
    window->fFinal->setText(QStringLiteral("800"));
    window->Duration->setText(QStringLiteral("1"));
    window->Logarithmic->click();
    window->PulsedOn->click();
    window->Pulses->setText(QStringLiteral("4"));
    window->DutyCycle->setText(QStringLiteral("50"));
    window->Amplitude->setText(QStringLiteral("90"));
    // Line 4: a copy of line 1, pasted over a new line; then back to line 1 and the level changed
    // there, which line 4 keeps as it was.
    window->TabControl1->tabBar()->setCurrentIndex(0);
    window->Copy1->trigger();
    window->AddLine1->trigger();
    window->Paste1->trigger();
    window->TabControl1->tabBar()->setCurrentIndex(0);
    window->Amplitude->setText(QStringLiteral("100"));

    watcher.setHandler([this](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return false;
        chooseFile(dialog, path(QStringLiteral("made")));
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    });
    ASSERT_TRUE(window->SaveScript1Click());

    writeFile(QStringLiteral("typed.tns"), "tone 440 1 0 0 100\n"
                                           "delay 1\n"
                                           "sweep 200 800 1 4 50 90 1\n"
                                           "tone 440 1 0 0 80\n"
                                           "end\n");
    const std::string made = render(path(QStringLiteral("made.tns")), QStringLiteral("made.wav"));
    const std::string typed = render(path(QStringLiteral("typed.tns")), QStringLiteral("typed.wav"));
    // At 22050 samples per second in 4 buffers of 8192 samples, a one-second tone plays its first
    // round whole: three tones of 4 x 8192 samples, and the delay's 22050 samples of silence after
    // the first; 16 bits each, after the 44 bytes of the header.
    constexpr std::size_t tone = 4 * 8192;
    constexpr std::size_t delay = 22050;
    ASSERT_EQ(made.size(), 44u + 2u * (3 * tone + delay));
    const auto sample = [&made](std::size_t i) {
        return static_cast<std::int16_t>(static_cast<std::uint8_t>(made[44 + 2 * i]) |
                                         (static_cast<std::uint8_t>(made[45 + 2 * i]) << 8));
    };
    int loudest = 0;
    for (std::size_t i = 0; i < tone; ++i)
        loudest = std::max(loudest, std::abs(static_cast<int>(sample(i))));
    EXPECT_GT(loudest, 30000); // level 100
    for (std::size_t i = tone; i < tone + delay; ++i)
        ASSERT_EQ(sample(i), 0) << i;
    EXPECT_TRUE(made == typed) << "the WAV files differ";
}

} // namespace
} // namespace tovin::editor::testing
