// The editor's files through its dialogs and command line, its messages, and ending with changes.
#include "EditorTestSupport.h"
#include "SessionEnd.h"
#include "TabControl.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <optional>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovin::editor::testing {
namespace {

// The "rem" header makes no tab, but the closing "end" is read as an End line, so loading this
// text gives three lines, not two.
const std::string TwoTones = "rem Tovin Generator Script for Version 1.42 and 2\r\n"
                             "tone 440 5 0 0 80 \r\n"
                             "tone 528 2 3 25 70 \r\n"
                             "end\r\n";

// Drives the window's file actions with the dialogs answered by a handler. The answers must be set
// before the action is triggered: the tests read the boxes and the tabs straight after trigger()
// returns, by which time every dialog has to be closed again.
class EditorFiles : public EditorWindowTest {
protected:
    // File dialogs and message boxes are answered as the test sets below; a dialog the test did not
    // expect is left to the watcher, which fails the test.
    void SetUp() override {
        EditorWindowTest::SetUp();
        watcher.setHandler([this](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                // An unset answer means that no file dialog is expected. That differs from a set
                // answer with an empty name, which expects the dialog and cancels it.
                if (!fileAnswer)
                    return false;
                ++dialogsShown;
                nameFilters = dialog->nameFilters();
                // One handler serves both dialogs, so the accept mode decides which of the two
                // names applies. The object name is checked to show that the window used the
                // dialog meant for the job.
                const bool save = dialog->acceptMode() == QFileDialog::AcceptSave;
                EXPECT_EQ(dialog->objectName(),
                          save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"));
                const QString& file = save ? fileAnswer->save : fileAnswer->open;
                if (file.isEmpty()) {
                    dialog->reject();
                } else {
                    chooseFile(dialog, file);
                    // QFileDialog's accept() is protected; as a slot it can still be called by
                    // name through the meta-object.
                    QMetaObject::invokeMethod(dialog, "accept");
                }
                return true;
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (boxAnswer == QMessageBox::NoButton)
                    return false;
                // Text, title and flags are copied before the click, because the click ends the
                // box and it may be gone afterwards.
                boxes.push_back(box->text().toStdString());
                boxTitles.push_back(box->windowTitle());
                boxFlags.push_back(box->windowFlags());
                box->button(boxAnswer)->click();
                return true;
            }
            return false;
        });
    }

    // The files the open and the save dialog choose; an empty name cancels.
    struct FileAnswer {
        QString open;
        QString save;
    };
    // Replaces both names at once and holds until the next call: with only `open` given, a save
    // dialog is cancelled.
    void answerFileDialogs(QString open, QString save = {}) { fileAnswer = FileAnswer{open, save}; }
    void answerMessageBoxes(QMessageBox::StandardButton button) { boxAnswer = button; }

    // Read from the tab bar itself rather than from the document's captions, so a bar that has
    // fallen out of step with the document shows up.
    QStringList tabTexts() {
        QStringList t;
        QTabBar* bar = window->TabControl1->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            t << bar->tabText(i);
        return t;
    }

    std::optional<FileAnswer> fileAnswer;
    // NoButton stands for "no box expected": the handler then declines the box.
    QMessageBox::StandardButton boxAnswer = QMessageBox::NoButton;
    int dialogsShown = 0;
    QStringList nameFilters;
    // Entry i of this list and of the next two describes the same box. Tests that call
    // boxes.clear() leave the other two as they are, so the indexes agree only until the first
    // clear.
    std::vector<std::string> boxes;
    QStringList boxTitles;
    std::vector<Qt::WindowFlags> boxFlags;
};

TEST_F(EditorFiles, OpenAndAppendThroughTheDialog) {
    const std::string file = writeFile(QStringLiteral("two.tns"), TwoTones);
    answerFileDialogs(QString::fromStdString(file));
    window->OpenScript1->trigger();
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(nameFilters, QStringList{QStringLiteral("Tovin Generator Skripte (*.tns)")});
    // One blank before the number: the start-up tab reads "Zeile  1" with two, so these captions
    // also show that Open removed it before adding lines.
    EXPECT_EQ(tabTexts(), (QStringList{"Zeile 1", "Zeile 2", "Zeile 3"}));
    EXPECT_EQ(window->DeleteLine1->actions().size(), 3);
    EXPECT_EQ(window->TabControl1->tabBar()->currentIndex(), 0);
    EXPECT_EQ(window->fInit->text(), QStringLiteral("440"));
    EXPECT_EQ(window->Command->currentIndex(), 0);
    EXPECT_TRUE(window->FreqBox->isVisibleTo(window.get()));
    EXPECT_FALSE(window->document().modified());

    // The file answer is still in force, so the same file is joined to itself: 3 + 3 = 6 lines.
    // Element 5 is then the second line of the second copy, the 528 tone.
    window->AppendScript1->trigger();
    EXPECT_EQ(tabTexts().size(), 6);
    EXPECT_EQ(window->document().element(5).InitFreq, "528");
    EXPECT_TRUE(window->document().modified()); // the joined script is in no file

    // The answer is set but both names are empty, so the dialog appears and is rejected.
    answerFileDialogs({});
    window->OpenScript1->trigger(); // cancelled: nothing changes
    EXPECT_EQ(tabTexts().size(), 6);
}

TEST_F(EditorFiles, HeaderlessAndBlankFirstLineFiles) {
    answerMessageBoxes(QMessageBox::Ok);
    // LoadScript removes nothing: the start-up line stays, with its two blanks, and delay, pause
    // and end follow it, which makes four tabs. The missing "rem" header is no error.
    window->LoadScript(QString::fromStdString(writeFile(QStringLiteral("bare.tns"), "delay 2\npause\nend")));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(tabTexts(), (QStringList{"Zeile  1", "Zeile 2", "Zeile 3", "Zeile 4"}));

    // The blank before "rem" makes the first line invalid, and reading ends there: the good tone
    // line after it is not added. As Open had already removed the old lines, the script is left
    // with no line and the controls are hidden.
    const std::string blankFirst =
        writeFile(QStringLiteral("blank.tns"), " rem\r\ntone 440 1 0 0 80\r\nend\r\n");
    answerFileDialogs(QString::fromStdString(blankFirst));
    window->OpenScript1->trigger();
    EXPECT_EQ(boxes, std::vector<std::string>{"Invalid command in line 1"});
    EXPECT_EQ(boxTitles, QStringList{QStringLiteral("Tovin Script Editor")});
    EXPECT_FALSE(boxFlags[0] & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(boxFlags[0] & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window->TabControl1->tabBar()->count(), 0);
    EXPECT_FALSE(window->grpCommand->isVisibleTo(window.get()));
}

TEST_F(EditorFiles, MessagesAndConversionErrorWhileReading) {
    answerMessageBoxes(QMessageBox::Ok);
    // Two kinds of error in one file. "what" is reported with its line number in the file and
    // reading goes on; "1.5" in an integer field stops reading, so the "end" after it is not
    // added. The start-up line, pause and Tone make the three tabs, and element 3 is the Tone.
    const std::string file = writeFile(QStringLiteral("bad.tns"),
                                       "pause\r\nTone 1 2 0 0 3\r\nwhat\r\nsweep 1 2 3 1.5 0 0 0\r\nend\r\n");
    window->LoadScript(QString::fromStdString(file));
    EXPECT_EQ(boxes,
              (std::vector<std::string>{"Invalid command in line 3", "'1.5' is not a valid integer value"}));
    EXPECT_EQ(tabTexts(), (QStringList{"Zeile  1", "Zeile 2", "Zeile 3"}));
    EXPECT_EQ(window->document().element(3).Command, 0);
}

TEST_F(EditorFiles, SaveAddsTheExtensionUnlessItIsExactlyTns) {
    window->Command->setCurrentIndex(0);
    window->fInit->setText(QStringLiteral("440"));
    window->Duration->setText(QStringLiteral("5"));
    window->Amplitude->setText(QStringLiteral("80"));
    // The duty cycle field holds "50" from the start, yet the file gets "0 0" for the two pulse
    // values while PulsedOn is off.
    const std::string expected = "rem Tovin Generator Script for Version 1.42 and 2\r\n"
                                 "tone 440 5 0 0 80 \r\n"
                                 "end\r\n";
    // The comparison is case-sensitive: "Test.TNS" does not count as having the extension and
    // becomes "Test.TNS.tns".
    for (const auto& [chosen, written] : std::vector<std::pair<QString, QString>>{
             {"Test", "Test.tns"}, {"Test.TNS", "Test.TNS.tns"}, {"Other.tns", "Other.tns"}}) {
        answerFileDialogs({}, path(chosen));
        EXPECT_TRUE(window->document().modified());
        EXPECT_TRUE(window->SaveScript1Click());
        EXPECT_EQ(readFile(written), expected) << written.toStdString();
        EXPECT_FALSE(window->document().modified());
        // Any edit sets the modified flag; the text is not compared with what was saved. Going to
        // 81 and back to 80 therefore starts the next round as modified while the expected bytes
        // stay the same.
        window->Amplitude->setText(QStringLiteral("81"));
        window->Amplitude->setText(QStringLiteral("80"));
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Test.TNS"))));
    // One file for each chosen name, so a save leaves nothing else behind in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(EditorFiles, FilesThatCannotBeWrittenOrReadLeaveTheScript) {
    window->Command->setCurrentIndex(1);
    window->AddLine1->trigger();
    const std::string before = window->document().saveBytes();

    // Saving over a folder of the name; opening a file that opens but cannot be read.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("x.tns")));
    answerMessageBoxes(QMessageBox::Ok);
    // The save name "x" gets its extension and so meets the folder "x.tns". /proc/self/mem can be
    // opened, but reading it from offset 0 fails because nothing is mapped at address 0.
    answerFileDialogs(QStringLiteral("/proc/self/mem"), path(QStringLiteral("x")));
    EXPECT_FALSE(window->SaveScript1Click());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Cannot create file", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("x.tns"), std::string::npos) << boxes[0];
    EXPECT_EQ(window->document().saveBytes(), before);
    // A failed save must leave the flag set, or ending the editor would drop the changes without
    // asking.
    EXPECT_TRUE(window->document().modified());

    // A file that opens but cannot be read: nothing is removed before it is read.
    window->OpenScript1->trigger();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rfind("Cannot read file", 0), 0u) << boxes[1];
    EXPECT_EQ(window->document().saveBytes(), before);
    EXPECT_EQ(tabTexts().size(), 2);
}

// Files no editor wrote are read by the rules, reported through the reader's messages, and leave a
// working window.
TEST_F(EditorFiles, BadFilesLeaveAWorkingWindow) {
    answerMessageBoxes(QMessageBox::Ok);
    std::string garbage;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    unsigned state = 99;
    for (int i = 0; i < 4000; ++i) {
        // Unsigned arithmetic wraps by definition, which this generator relies on. Bits 16 to 23
        // are taken because the low bits of such a sequence repeat after short periods. The first
        // step from 99 gives 1873839200, and so the byte 0xB0.
        state = state * 1103515245u + 12345u;
        garbage.push_back(static_cast<char>((state >> 16) & 0xFF));
    }
    std::string manyFields = "sweep";
    for (int i = 0; i < 20000; ++i)
        manyFields += " 1";
    const std::vector<std::pair<const char*, std::string>> files = {
        {"garbage.tns", garbage},
        // Longer than an edit holds, within the reader's line bound.
        {"long.tns", "tone " + std::string(40'000, '4') + " 1 0 0 80\nend\n"},
        {"huge.tns", "tone " + std::string(3'000'000, '4') + " 1 0 0 80\nend\n"},
        {"fields.tns", manyFields + "\nend"},
        {"noends.tns", std::string(2'000'000, 'q')},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        boxes.clear();
        // One window takes all the files in turn, so anything a bad file leaves broken also meets
        // the next one.
        window->loadCommandLineScript({QString::fromStdString(writeFile(QString::fromLatin1(name), bytes))});
        for (const std::string& b : boxes)
            EXPECT_TRUE(b.rfind("Invalid command in line ", 0) == 0 ||
                        b.find("is not a valid integer value") != std::string::npos)
                << b.substr(0, 80);
        EXPECT_LE(window->TabControl1->tabBar()->count(), ScriptEditorDocument::kMaxLines);
        // A load may end with no line at all. Adding one selects it, so the edits below go to the
        // last line; that is element(lineCount()), since element 0 is the clipboard.
        window->AddLine1->trigger();
        window->Command->setCurrentIndex(0);
        window->fInit->setText(QStringLiteral("440"));
        EXPECT_EQ(window->document().element(window->document().lineCount()).InitFreq, "440");
    }
    // A field longer than an edit holds shows its beginning.
    boxes.clear();
    window->loadCommandLineScript({path(QStringLiteral("long.tns"))});
    EXPECT_TRUE(boxes.empty());
    // QLineEdit cuts its text at maxLength(), by default 32767, so only that many of the 40,000
    // digits appear.
    EXPECT_EQ(window->fInit->text(), QString(window->fInit->maxLength(), QLatin1Char('4')));
}

TEST_F(EditorFiles, CommandLineJoinsItsArgumentsWithBlanks) {
    EXPECT_EQ(TMainForm::commandLineFileName({}), QString());
    EXPECT_EQ(TMainForm::commandLineFileName({"a b.tns"}), QStringLiteral("a b.tns"));
    EXPECT_EQ(TMainForm::commandLineFileName({"/x/my", "long", "name.tns"}),
              QStringLiteral("/x/my long name.tns"));

    // A missing file is passed over silently. No box answer is set here, so a message box would be
    // left to the watcher and fail the test.
    window->loadCommandLineScript({path(QStringLiteral("not there.tns"))});
    EXPECT_EQ(tabTexts(), QStringList{QStringLiteral("Zeile  1")});

    writeFile(QStringLiteral("my long name.tns"), TwoTones);
    // Splits the path as a shell would split an unquoted name. Three parts come out only if the
    // folder's own path has no blank, hence the check before going on.
    const QStringList split = path(QStringLiteral("my long name.tns")).split(QLatin1Char(' '));
    ASSERT_EQ(split.size(), 3);
    window->loadCommandLineScript(split);
    EXPECT_EQ(tabTexts(), (QStringList{"Zeile 1", "Zeile 2", "Zeile 3"}));
    EXPECT_EQ(window->fInit->text(), QStringLiteral("440"));
    EXPECT_FALSE(window->document().modified());
}

// Ending the editor asks first when the script changed since it was last loaded, saved or begun.
TEST_F(EditorFiles, EndingWithChangesAsksFirst) {
    // `change`, `answer` and `saveDialogAccepted` are what the user does; `closed` and `saved` are
    // what must follow.
    struct Case {
        const char* name;
        bool change;
        QMessageBox::StandardButton answer;
        bool saveDialogAccepted;
        bool closed;
        bool saved;
    };
    // In the last case the user picks Save and then cancels the file dialog: nothing was written,
    // so the window has to stay open.
    const std::vector<Case> cases = {
        {"unchanged", false, QMessageBox::Cancel, false, true, false},
        {"cancel", true, QMessageBox::Cancel, false, false, false},
        {"discard", true, QMessageBox::Discard, false, true, false},
        {"save", true, QMessageBox::Save, true, true, true},
        {"save cancelled", true, QMessageBox::Save, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh, unmodified window, as the one before may be closed or changed.
        window = std::make_unique<TMainForm>();
        showAndActivate();
        // Removed first, so that finding the file later proves that this case wrote it.
        QFile::remove(path(QStringLiteral("ended.tns")));
        if (c.change)
            window->fInit->setText(QStringLiteral("123"));
        boxes.clear();
        answerFileDialogs({}, c.saveDialogAccepted ? path(QStringLiteral("ended")) : QString());
        answerMessageBoxes(c.answer);
        // Ctrl+X ends the editor, from a text field too.
        window->fInit->setFocus();
        // Ctrl+X is also a text field's key for cutting. Pressing it with the focus in fInit
        // checks that the window gets it as Exit, and the text is compared at the end to show that
        // nothing was cut.
        QTest::keyClick(window->fInit, Qt::Key_X, Qt::ControlModifier);
        waitFor([this] { return !window->isVisible(); }, 200);
        EXPECT_EQ(!window->isVisible(), c.closed);
        EXPECT_EQ(boxes.size(), c.change ? 1u : 0u);
        if (c.change) {
            EXPECT_EQ(boxes[0], "Das Skript wurde geändert.\nSollen die Änderungen gespeichert werden?");
        }
        EXPECT_EQ(QFile::exists(path(QStringLiteral("ended.tns"))), c.saved);
        EXPECT_EQ(window->fInit->text(), c.change ? QStringLiteral("123") : QStringLiteral("100"));
    }
}

// What a user may pick in the open dialog that is no script: refused before a byte is read, the
// script kept, the memory as it was.
TEST_F(EditorFiles, OpeningADeviceOrAFifoKeepsTheScript) {
    window->Command->setCurrentIndex(1);
    window->AddLine1->trigger();
    const std::string before = window->document().saveBytes();
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here: an
    // editor that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(path(QStringLiteral("pipe.tns")).toLocal8Bit().constData(), 0600), 0);
    // The link has a script's name but leads to a device, so the check has to look at the target
    // and not at the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("zero.tns"))));
    answerMessageBoxes(QMessageBox::Ok);
    const struct {
        QString file;
        const char* message;
    } cases[] = {
        {QStringLiteral("/dev/zero"), "Cannot read file \"/dev/zero\". It is not a regular file"},
        {path(QStringLiteral("zero.tns")), "It is not a regular file"},
        {path(QStringLiteral("pipe.tns")), "It is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        boxes.clear();
        answerFileDialogs(c.file);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        // ru_maxrss is the process's peak, in KiB on Linux, and does not fall again. The
        // difference is thus how far opening raised the peak; the limit of 50 * 1024 KiB is 50
        // MiB. /dev/zero has no end, so reading it whole would go far beyond that.
        const long peakBefore = usage.ru_maxrss;
        window->OpenScript1->trigger();
        ::getrusage(RUSAGE_SELF, &usage);
        EXPECT_LT(usage.ru_maxrss - peakBefore, 50 * 1024) << "KiB more at the peak";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(c.message), std::string::npos) << boxes[0];
        EXPECT_EQ(window->document().saveBytes(), before);
        EXPECT_EQ(tabTexts().size(), 2);
    }
}

TEST_F(EditorFiles, SavingOverAReadOnlyScriptIsRefused) {
    const std::string file = writeFile(QStringLiteral("kept.tns"), TwoTones);
    // Replacing a file by renaming another over it needs write permission on the folder, not on
    // the file. The mode alone would not stop such a save, so the refusal has to come from the
    // editor.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    window->fInit->setText(QStringLiteral("777"));
    answerMessageBoxes(QMessageBox::Ok);
    answerFileDialogs({}, QString::fromStdString(file));
    EXPECT_FALSE(window->SaveScript1Click());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Die Datei \"" + file + "\" ist schreibgeschützt und wurde nicht ersetzt.");
    EXPECT_EQ(readFile(QStringLiteral("kept.tns")), TwoTones);
    EXPECT_TRUE(window->document().modified());
    // Hidden files are counted too, because a temporary file's name may begin with a dot.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file";
}

// SIGTERM and SIGHUP (a logout, a kill) close the editor as Ctrl+X does: a changed script is not
// lost without the question.
TEST_F(EditorFiles, ASignalClosesAsExitDoesAndAsksAboutChanges) {
    struct Case {
        int signal;
        bool change;
        QMessageBox::StandardButton answer;
        bool closed;
    };
    // The first case sets Cancel although no question may come: if one were asked, the window
    // would stay open and the box count would be wrong.
    const Case cases[] = {
        {SIGTERM, false, QMessageBox::Cancel, true}, {SIGTERM, true, QMessageBox::Cancel, false},
        {SIGTERM, true, QMessageBox::Discard, true}, {SIGHUP, true, QMessageBox::Cancel, false},
        {SIGHUP, true, QMessageBox::Discard, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.signal) + (c.change ? " changed " : " unchanged ") +
                     std::to_string(c.answer));
        window = std::make_unique<TMainForm>();
        showAndActivate();
        // Called after the window is shown, as in runEditor, and again for each case because each
        // has its own window.
        closeAtSessionEnd(*window);
        if (c.change)
            window->fInit->setText(QStringLiteral("123"));
        boxes.clear();
        answerMessageBoxes(c.answer);
        // raise() returns only after the signal's handler has run. The handler must be installed
        // by now, since the default action of either signal would end the test program.
        ASSERT_EQ(::raise(c.signal), 0);
        // Closing comes later, through the event loop. The first wait ends at the box or at the
        // closed window; the second gives an answered box time to let the window close, and runs
        // to its limit when the answer was Cancel.
        waitFor([this] { return !window->isVisible() || !boxes.empty(); });
        waitFor([this] { return !window->isVisible(); }, 200);
        EXPECT_EQ(!window->isVisible(), c.closed);
        EXPECT_EQ(boxes.size(), c.change ? 1u : 0u);
        struct sigaction now {};
        // With a null new action, sigaction only reads the current one.
        sigaction(c.signal, nullptr, &now);
        if (c.closed) {
            EXPECT_EQ(now.sa_handler, SIG_DFL) << "a second signal ends the program the usual way";
        } else {
            EXPECT_NE(now.sa_handler, SIG_DFL) << "the next signal asks again";
            EXPECT_EQ(window->fInit->text(), QStringLiteral("123"));
        }
        // After Cancel the handler is still installed. The default is restored so that it does not
        // outlast its window into the next case or test.
        window.reset();
        ::signal(c.signal, SIG_DFL);
    }
}

} // namespace
} // namespace tovin::editor::testing
