// Tone scripts played through the real main window and progress dialog, on an offline sink: what
// the dialog shows, Next and Cancel, the messages that end a run, and Run Tone Script.
#include "ShellTestSupport.h"

#include "TfrmScript.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

namespace tovin::testing {
namespace {

// 1 s at the first-start output settings (Fs 22050, 16 bit): the period the output must play.
constexpr int OneSecondBytes = 22050 * 2;
constexpr int BufferBytes = 16384; // first-start buffer size
constexpr int NumBuffers = 4;      // first-start buffer count

// Fixture that joins a script dialog to the main window and watches a script from within. run()
// comes back only when the script has ended, so a test cannot act in between by itself: what has
// to happen during a run goes into duringRun, which the driver timer calls, while onPlayed notes
// each block of sound as it is played. After the run the tests compare that record with the
// script's lines.
class ScriptWindow : public WindowTest {
protected:
    // State at the moment a block is played. It has to be caught then, because the label moves on
    // and the windows change back before run() returns.
    struct Played {
        std::string label;
        int size;
        bool windowEnabled;
        bool dialogVisible;
        bool loopChecked;
    };

    void SetUp() override {
        // The base comes first, since the dialog below is built on its window and core.
        WindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        dialog = std::make_unique<TfrmScript>(window.get(), window->core());
        window->setScriptDialog(dialog.get());
        // Only the size of the sound is kept, not the samples: the tests measure how long
        // something played by counting bytes.
        onPlayed = [this](const std::uint8_t*, int size) {
            played.push_back({dialog->Label1->text().toStdString(), size, window->isEnabled(),
                              dialog->isVisible(), window->ui().chkLoop->isChecked()});
        };
        // Runs the test's actions from inside the player's waits.
        driver.setInterval(1);
        // duringRun is looked up at each tick, so a test can set it at any time before its run.
        // The check is needed because calling an empty std::function throws.
        QObject::connect(&driver, &QTimer::timeout, [this] {
            if (duringRun)
                duringRun();
        });
    }

    void TearDown() override {
        // Takes things down against the order of SetUp: first no more ticks that could touch the
        // dialog, then the window drops its raw pointer, and then the dialog is deleted. With the
        // dialog deleted first, the window would be left with a dangling pointer.
        driver.stop();
        window->setScriptDialog(nullptr);
        dialog.reset();
        WindowTest::TearDown();
    }

    // Writes the lines with CRLF, in binary mode so that no platform alters the line ends, and
    // returns the path. The stream closes on return, so the file is complete before it is played.
    // Scripts without a name of their own share s.tns: a second one in the same test replaces the
    // first.
    std::string script(const std::vector<std::string>& lines, const char* name = "s.tns") {
        const std::string path = folder.filePath(QString::fromLatin1(name)).toStdString();
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines)
            out << line << "\r\n";
        return path;
    }

    void run(const std::string& path) {
        // The timer ticks only while the script runs, so a leftover duringRun cannot act on the
        // idle window.
        driver.start();
        window->Runscript(QString::fromStdString(path));
        driver.stop();
    }

    // Gives 0 when nothing was played under the label, and so also for a misspelt one.
    int bytesUnder(const std::string& label) const {
        int total = 0;
        for (const Played& p : played)
            total += p.label == label ? p.size : 0;
        return total;
    }

    int bytesPlayed() const {
        int total = 0;
        for (const Played& p : played)
            total += p.size;
        return total;
    }

    // The labels under which sound was played, in order, each once.
    std::vector<std::string> labelsPlayed() const {
        // Only neighbours are folded: blocks under A, A, B, A give A, B, A, so a jump back to an
        // earlier line would show.
        std::vector<std::string> labels;
        for (const Played& p : played)
            if (labels.empty() || labels.back() != p.label)
                labels.push_back(p.label);
        return labels;
    }

    // After a run: the generator is back in its idle state.
    void expectIdle() {
        // These hold however the run ended: at its end line, by Cancel or by an error.
        EXPECT_TRUE(window->isEnabled());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(window->core().playing());
        EXPECT_FALSE(window->core().signalRunning());
    }

    QTemporaryDir folder;
    std::unique_ptr<TfrmScript> dialog;
    std::vector<Played> played;
    QTimer driver;
    std::function<void()> duringRun;
};

TEST_F(ScriptWindow, OneToneScriptPlaysWithTheDialogShownAndTheWindowDisabled) {
    showAndActivate();
    // Looping would keep the tone from ever ending. The run has to switch it off for the tone line
    // and put it back afterwards, which the last checks look at.
    window->ui().chkLoop->setChecked(true);
    const std::string path = script({"rem Tovin script", "tone 440 1 0 50 100", "end"});
    run(path);

    ASSERT_FALSE(played.empty());
    EXPECT_EQ(labelsPlayed(), std::vector<std::string>{"Zeile 2: tone"});
    for (const Played& p : played) {
        EXPECT_FALSE(p.windowEnabled);
        EXPECT_TRUE(p.dialogVisible);
        EXPECT_FALSE(p.loopChecked); // a tone line plays once
    }
    // The whole period is heard, and at most the buffers that were queued with it.
    EXPECT_GE(bytesPlayed(), OneSecondBytes);
    // One second is 44100 bytes, a little less than three buffers (49152). The upper limit is
    // 44100 + 4 * 16384 = 109636 bytes.
    EXPECT_LE(bytesPlayed(), OneSecondBytes + NumBuffers * BufferBytes);
    EXPECT_EQ(dialog->windowTitle().toStdString(), path);
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("Zeile 3: end"));
    expectIdle();
    EXPECT_TRUE(window->ui().chkLoop->isChecked());
    // The script's values pass through the window's own fields and stay there after the run,
    // unlike the loop box.
    EXPECT_EQ(window->ui().fEdit->text(), QStringLiteral("440"));
    EXPECT_EQ(window->ui().Duration->text(), QStringLiteral("1"));
}

TEST_F(ScriptWindow, NextDuringTheSecondToneOfThreeMovesOnToTheThird) {
    const std::string path =
        script({"rem", "tone 440 1 0 50 100", "tone 550 100000 0 50 100", "tone 660 1 0 50 100", "end"});
    bool clicked = false;
    int secondToneAtClick = 0;
    duringRun = [&] {
        if (!clicked && bytesUnder("Zeile 3: tone") >= 2 * BufferBytes) {
            // Set before the click, so that a tick arriving while the click is handled does not
            // click again and skip the third tone too.
            clicked = true;
            secondToneAtClick = bytesUnder("Zeile 3: tone");
            QTest::mouseClick(dialog->Next, Qt::LeftButton);
        }
    };
    run(path);

    ASSERT_TRUE(clicked);
    EXPECT_EQ(labelsPlayed(), (std::vector<std::string>{"Zeile 2: tone", "Zeile 3: tone", "Zeile 4: tone"}));
    // The second tone stopped at once; the third played its full period, as long as the first.
    EXPECT_EQ(bytesUnder("Zeile 3: tone"), secondToneAtClick);
    EXPECT_EQ(bytesUnder("Zeile 4: tone"), bytesUnder("Zeile 2: tone"));
    EXPECT_EQ(window->ui().fEdit->text(), QStringLiteral("660"));
    expectIdle();
}

TEST_F(ScriptWindow, CancelAndEscDuringAToneStopItAtOnceAndEndTheRun) {
    const std::function<void(TfrmScript&)> ways[] = {
        [](TfrmScript& d) { QTest::mouseClick(d.Cancel, Qt::LeftButton); },
        [](TfrmScript& d) { QTest::keyClick(&d, Qt::Key_Escape); },
    };
    for (const auto& cancel : ways) {
        // Without this, the bytes of the first round would meet the limit at once and the second
        // way would cancel before its tone was heard.
        played.clear();
        const std::string path = script({"rem", "tone 440 100000 0 50 100", "tone 660 1 0 50 100", "end"});
        bool cancelled = false;
        int bytesAtCancel = 0;
        duringRun = [&] {
            if (!cancelled && bytesPlayed() >= 2 * BufferBytes) {
                cancelled = true;
                bytesAtCancel = bytesPlayed();
                cancel(*dialog);
            }
        };
        run(path);

        ASSERT_TRUE(cancelled);
        // Gives the event loop another 50 ms, in which blocks still queued could be played; the
        // count must stay as it was at the cancel.
        QTest::qWait(50);
        EXPECT_EQ(bytesPlayed(), bytesAtCancel);
        EXPECT_EQ(labelsPlayed(), std::vector<std::string>{"Zeile 2: tone"});
        // The label still names the cancelled line: no further line was read.
        EXPECT_EQ(dialog->Label1->text(), QStringLiteral("Zeile 2: tone"));
        expectIdle();
    }
}

TEST_F(ScriptWindow, NextEndsADelay) {
    const std::string path = script({"rem", "delay 1000", "tone 440 1 0 50 100", "end"});
    bool clicked = false;
    bool gaveUp = false;
    duringRun = [&] {
        // A delay plays nothing, so its beginning is seen by the label and not by a count of
        // bytes.
        if (!clicked && dialog->Label1->text() == QStringLiteral("Zeile 2: delay")) {
            clicked = true;
            QTest::mouseClick(dialog->Next, Qt::LeftButton);
        }
    };
    // Should Next not end the delay, Cancel ends the run so the test fails instead of waiting.
    QTimer::singleShot(20000, dialog.get(), [&] {
        // The dialog is the timer's context object. When the test is over sooner, the waiting shot
        // goes with the dialog in TearDown and cannot write to a gaveUp that no longer exists.
        gaveUp = true;
        dialog->CancelClick();
    });
    run(path);

    EXPECT_TRUE(clicked);
    EXPECT_FALSE(gaveUp);
    EXPECT_GE(bytesUnder("Zeile 3: tone"), OneSecondBytes);
    expectIdle();
}

TEST_F(ScriptWindow, PauseWaitsForTheMessageAndGoesOn) {
    // The message is modal and holds up the run, so the watcher has to answer it from inside;
    // take() then returns the texts it met.
    run(script({"rem", "pause", "tone 440 1 0 50 100", "end"}));
    EXPECT_EQ(watcher.take(), std::vector<std::string>{"Pause im Skript. Bitte bestätigen Sie mit OK."});
    EXPECT_GE(bytesUnder("Zeile 3: tone"), OneSecondBytes);
    expectIdle();
}

TEST_F(ScriptWindow, InvalidLinesShowTheirNumberAndEndTheRun) {
    // Command words are matched by case, so TONE is invalid, and an empty line is not skipped but
    // counts as an invalid command.
    const struct {
        std::vector<std::string> lines;
        const char* message;
    } cases[] = {
        {{"rem", "TONE 440 1 0 0 100", "tone 440 1 0 50 100", "end"}, "Ungültiger Befehl in Zeile 2"},
        {{"rem", "", "tone 440 1 0 50 100", "end"}, "Ungültiger Befehl in Zeile 2"},
        // No "end": the read past the last line is the invalid one.
        {{"rem", "delay 0"}, "Ungültiger Befehl in Zeile 3"},
    };
    for (const auto& c : cases) {
        played.clear();
        // Set anew in each round, to see that a run ended by an error also puts the box back.
        window->ui().chkLoop->setChecked(true);
        run(script(c.lines));
        EXPECT_EQ(watcher.take(), std::vector<std::string>{c.message});
        EXPECT_TRUE(played.empty()); // the tone after the invalid line never starts
        EXPECT_TRUE(window->ui().chkLoop->isChecked());
        expectIdle();
    }
}

TEST_F(ScriptWindow, FailedStartShowsTheSoundCardErrorAndEndsTheRun) {
    sink->failNextOpen("Device or resource busy");
    run(script({"rem", "tone 440 1 0 50 100", "tone 550 1 0 50 100", "end"}));

    const std::vector<std::string> messages = watcher.take();
    ASSERT_EQ(messages.size(), 1u);
    // The fixed heading and the reason given by the sink are looked for separately, whatever
    // stands between them.
    EXPECT_NE(messages[0].find("Soundcard Error!"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("Device or resource busy"), std::string::npos) << messages[0];
    // The failed open is not counted; the second tone was never started.
    EXPECT_EQ(sink->openCount(), 0);
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("Zeile 2: tone"));
    EXPECT_TRUE(played.empty());
    expectIdle();
}

TEST_F(ScriptWindow, UnreadableDelayShowsTheConversionErrorAndEndsTheRun) {
    // The command itself is known and only its value cannot be read as a whole number, so the
    // conversion message appears and not the one for an invalid command.
    run(script({"rem", "delay 1.5", "tone 440 1 0 50 100", "end"}));
    EXPECT_EQ(watcher.take(), std::vector<std::string>{"'1.5' is not a valid integer value"});
    EXPECT_TRUE(played.empty());
    expectIdle();
}

// Run Tone Script: the open dialog is answered from the watcher, as a user would.
class RunScriptMenu : public ScriptWindow {
protected:
    // `answer` gets the dialog; its return is whether to accept.
    void answerOpenDialog(std::function<bool(QFileDialog&)> answer) {
        // True means the handler has dealt with the box. False leaves other boxes to the watcher,
        // so an error message that follows the dialog is still found by take(). The answer is
        // copied into the handler, which lives on after this call.
        watcher.setHandler([this, answer](QWidget* modal) {
            auto* fileDialog = qobject_cast<QFileDialog*>(modal);
            if (!fileDialog || fileDialog->objectName() != QStringLiteral("OpenDialog2"))
                return false;
            ++openDialogShown;
            nameFilters = fileDialog->nameFilters();
            // QFileDialog makes accept() protected, so it is called by name through the
            // meta-object; reject() is public and can be called directly.
            if (answer(*fileDialog))
                QMetaObject::invokeMethod(fileDialog, "accept");
            else
                fileDialog->reject();
            return true;
        });
    }

    int openDialogShown = 0;
    QStringList nameFilters;
};

TEST_F(RunScriptMenu, CancelledDialogOnlyStopsTheOutput) {
    showAndActivate();
    // A looped tone does not end by itself, so the end of the signal below must come from the menu
    // item.
    window->ui().chkLoop->setChecked(true);
    window->OnButtonClick();
    ASSERT_TRUE(waitFor([this] { return window->core().signalRunning(); }));
    answerOpenDialog([](QFileDialog&) { return false; });
    window->ui().RunScript1->trigger();

    EXPECT_EQ(openDialogShown, 1);
    EXPECT_EQ(nameFilters,
              (QStringList{QStringLiteral("TNP Script (*.tns)"), QStringLiteral("All Files (*)")}));
    EXPECT_TRUE(waitFor([this] { return !window->core().signalRunning(); }));
    EXPECT_FALSE(window->core().playing());
    EXPECT_TRUE(dialog->Label1->text().isEmpty()); // no script ran
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(window->ui().chkLoop->isChecked());
}

TEST_F(RunScriptMenu, ChosenScriptPlaysWithTheDefaultSuffix) {
    const std::string path = script({"rem", "tone 440 1 0 50 100", "end"}, "chosen.tns");
    answerOpenDialog([this](QFileDialog& d) {
        // Chosen without its suffix: the dialog has to add .tns. The window title, which shows the
        // script's path, proves that it did.
        d.selectFile(folder.filePath(QStringLiteral("chosen")));
        return true;
    });
    // The menu starts the script itself, so the driver is switched on and off here as run() would
    // do.
    driver.start();
    window->ui().RunScript1->trigger();
    driver.stop();

    EXPECT_EQ(openDialogShown, 1);
    EXPECT_EQ(dialog->windowTitle().toStdString(), path);
    EXPECT_GE(bytesUnder("Zeile 2: tone"), OneSecondBytes);
    expectIdle();
}

TEST_F(RunScriptMenu, ScriptThatCannotBeOpenedIsReported) {
    answerOpenDialog([this](QFileDialog& d) {
        d.selectFile(folder.filePath(QStringLiteral("missing.tns")));
        return true;
    });
    window->ui().RunScript1->trigger();

    const std::vector<std::string> messages = watcher.take();
    ASSERT_EQ(messages.size(), 1u);
    // Searching backwards from position 0 can only match there, so the message must begin with
    // these words.
    EXPECT_EQ(messages[0].rfind("Cannot open file", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("missing.tns"), std::string::npos) << messages[0];
    expectIdle();
}

} // namespace
} // namespace tovin::testing

namespace tovin::testing {
namespace {

// Below the line label the dialog counts the script's own time against its length, the total the
// command line's progress shows too: the tone counts whole once the delay shows, done and left add
// up to the length, and the readout goes when the run ends.
TEST_F(ScriptWindow, TheDialogShowsTheTimeDoneAndLeftOfTheScript) {
    const std::string path = script({"rem", "tone 440 1 0 50 80", "delay 1", "end"});
    std::vector<std::pair<std::string, std::string>> seen; // line label, time
    duringRun = [&] {
        const std::string label = dialog->Label1->text().toStdString();
        const std::string time = dialog->lblTime->text().toStdString();
        if (seen.empty() || seen.back() != std::make_pair(label, time))
            seen.emplace_back(label, time);
    };
    run(path);

    ASSERT_FALSE(seen.empty());
    bool delaySeen = false;
    for (const auto& [label, time] : seen) {
        SCOPED_TRACE(label + " / " + time);
        ASSERT_EQ(time.size(), std::string("0:00 von 0:02, noch 0:02").size());
        EXPECT_EQ(time.substr(4, 10), " von 0:02,");
        const int done = time[3] - '0';
        const int left = time.back() - '0';
        EXPECT_EQ(done + left, 2) << "done and left add up to the script's length";
        if (label == "Zeile 2: tone") {
            EXPECT_LE(done, 1);
        }
        if (label == "Zeile 3: delay") {
            delaySeen = true;
            EXPECT_GE(done, 1) << "the tone before the delay counts whole";
        }
    }
    EXPECT_TRUE(delaySeen);
    EXPECT_EQ(dialog->lblTime->text(), QString());
    EXPECT_EQ(dialog->lblTime->geometry().bottom() < dialog->Next->y(), true) << "above the buttons";
}

} // namespace
} // namespace tovin::testing
