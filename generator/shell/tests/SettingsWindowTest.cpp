// The stored settings, the memory buttons and the tone settings files as the user meets them in
// the main window.
#include "ShellTestSupport.h"

#include "PresetBank.h"
#include "SessionEnd.h"
#include "WaveFormList.h"
#include "WaveForms.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <csignal>
#include <memory>

namespace tovin::testing {
namespace {

// Works the main window through its own controls and checks what survives a restart, what the four
// memory slots hold and how tone settings files are written and read. A close stores the settings
// under configHome, and a window made afterwards reads them, so a test restarts the program by
// replacing window. Dialogs and message boxes are modal: their answer has to be set on the watcher
// before the menu item that opens them is triggered. freshBlock gives the text of one untouched
// slot, and four of these are the file a fresh window saves.
std::string freshBlock(int n) {
    return "Memory " + std::to_string(n) +
           "\r\n1000\r\n100\r\n10000\r\nconstant\r\n3\r\n100\r\n0\r\nTrue\r\nTrue\r\n0\r\n50\r\n";
}
// Twelve lines for each slot, a name and eleven values, with nothing between the blocks: 48 lines
// in all.
const std::string FreshFile = freshBlock(1) + freshBlock(2) + freshBlock(3) + freshBlock(4);

// A file that cannot be opened gives a text no settings file has, so it is not mistaken for an
// empty one.
std::string readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
}

class SettingsWindow : public WindowTest {
protected:
    // Spelt out by hand and not asked of the program, so a changed folder or file name fails here
    // instead of passing unseen.
    QString settingsFile() const {
        return configHome.path() + QStringLiteral("/Vestrel/Tovin Generator.conf");
    }
    QString file(const char* name) const { return m_files.filePath(QString::fromLatin1(name)); }

    // The next file dialog picks `path` (or is cancelled when it is empty); a question the dialog
    // asks itself (replace the file?) is answered yes and recorded.
    void answerFileDialog(const QString& path) {
        // Shared by the handler and the queued accept, which both run after this call has
        // returned. While it is true, the watcher meeting the same dialog again does not fill it
        // in a second time.
        auto pending = std::make_shared<bool>(false);
        watcher.setHandler([this, path, pending](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                if (*pending)
                    return true; // the answer is on its way
                // One entry for each answer given, the object name and then the title, as in
                // "SaveDialog2 Presets speichern".
                dialogsSeen.push_back(dialog->objectName().toStdString() + " " +
                                      dialog->windowTitle().toStdString());
                if (path.isEmpty()) {
                    dialog->reject();
                    return true;
                }
                // Typed into the name field, as a user does; accepted once this handler has
                // returned, since the dialog may ask its own question first.
                // The dialog is reused: what an earlier answer selected in its list must not win.
                for (auto* view : dialog->findChildren<QAbstractItemView*>())
                    view->clearSelection();
                // fileNameEdit is the name field inside Qt's own file dialog. Where it is not
                // found, selectFile() sets the name.
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(path);
                else
                    dialog->selectFile(path);
                *pending = true;
                // Queued, so that accept() runs after the handler has returned. It may open the
                // replace question and wait there, and the watcher must be free to answer that
                // one.
                QMetaObject::invokeMethod(
                    dialog,
                    [dialog, pending] {
                        *pending = false;
                        // accept() is protected in QFileDialog but public in QDialog; being
                        // virtual, it still runs the file dialog's version. pending is cleared
                        // first, so a dialog that stays open can be answered again.
                        static_cast<QDialog*>(dialog)->accept();
                    },
                    Qt::QueuedConnection);
                return true;
            }
            // Only a box whose parent is a file dialog is the dialog's own question. The program's
            // messages fall through to false and stay for take().
            if (auto* box = qobject_cast<QMessageBox*>(modal);
                box && box->parentWidget() && qobject_cast<QFileDialog*>(box->parentWidget())) {
                questionsSeen.push_back(box->text().toStdString());
                box->button(QMessageBox::Yes)->click();
                return true;
            }
            return false;
        });
    }

    // In slot order, 1 to 4; the third and fourth buttons are named differently from the first
    // two.
    std::array<QString, 4> captions() const {
        return {window->ui().Mem1->text(), window->ui().Mem2->text(), window->ui().Memory3->text(),
                window->ui().Memory4->text()};
    }

    std::vector<std::string> dialogsSeen;
    std::vector<std::string> questionsSeen;

private:
    // A folder apart from configHome, so the tone settings files do not lie among the stored
    // settings.
    QTemporaryDir m_files;
};

TEST_F(SettingsWindow, FirstStartShowsTheDefaults) {
    EXPECT_EQ(window->ui().FSList->currentText(), QStringLiteral("11025"));
    EXPECT_EQ(window->ui().Buffers->currentText(), QStringLiteral("4"));
    EXPECT_EQ(window->ui().BufferSizeEdit->currentText(), QStringLiteral("16384"));
    EXPECT_EQ(window->ui().cboSoundQuality->currentText(), QStringLiteral("16 bit"));
    EXPECT_EQ(window->ui().WaveForm->currentIndex(), 0);
    EXPECT_FALSE(window->ui().Flashscreenwhenfinished1->isChecked());
    EXPECT_FALSE(window->ui().DisableScreensaver->isChecked());
    EXPECT_FALSE(window->ui().FreqSlider1->isChecked());
    EXPECT_FALSE(window->ui().chkPositiveOffset->isChecked());
    // The list shows the bandwidth, and the sample rate is twice that: 11025 gives 22050, as 48000
    // gives 96000 in the next test.
    EXPECT_EQ(window->core().sampleRate(), 22050);
    EXPECT_FALSE(QFile::exists(settingsFile())) << "reading creates nothing";
}

TEST_F(SettingsWindow, TheNineSettingsSurviveAClose) {
    // The user's choices, and some that are not kept.
    window->ui().FSList->setCurrentIndex(4);
    // Qt sends activated() for a user's choice but not for setCurrentIndex(), so it is sent by
    // hand where the window has to react to the choice.
    emit window->ui().FSList->activated(4);
    window->ui().Buffers->setCurrentIndex(0);
    window->ui().BufferSizeEdit->setCurrentIndex(4);
    window->ui().cboSoundQuality->setCurrentIndex(0);
    emit window->ui().cboSoundQuality->activated(0);
    window->ui().WaveForm->setCurrentIndex(2);
    emit window->ui().WaveForm->activated(2);
    window->ui().DisableScreensaver->setChecked(true);
    window->ui().FreqSlider1->setChecked(true);
    // click() and not setChecked(): only a click sends clicked(), and the engine's offset is
    // switched by the click handler.
    window->ui().chkPositiveOffset->click();
    window->ui().fEdit->setText(QStringLiteral("440"));
    // Puts the 440 into slot 1, so that the end of the test can show that neither the field nor
    // the slot is kept.
    window->presets().store(1);
    window->ui().Exit1->trigger();
    EXPECT_FALSE(window->isVisible());

    {
        const QSettings stored(settingsFile(), QSettings::IniFormat);
        // Lists are stored by position and boxes as 0 or 1: the "4" stands for the fifth entry,
        // 48000.
        EXPECT_EQ(stored.value("Fs").toString(), QStringLiteral("4"));
        EXPECT_EQ(stored.value("FreqSlider1").toString(), QStringLiteral("1"));
        EXPECT_EQ(stored.value("Flashscreenwhenfinished").toString(), QStringLiteral("0"));
        // The exact count also catches a key that should not be there, which looking up single
        // names would miss.
        EXPECT_EQ(stored.allKeys().size(), 9);
    }

    // This is the restart. The new window is built, and reads the file, before the assignment
    // destroys the old one, so the settings must already have been written by Exit1.
    window = makeWindow({"Card A", "Card B"});
    EXPECT_EQ(window->ui().FSList->currentText(), QStringLiteral("48000"));
    EXPECT_EQ(window->core().sampleRate(), 96000) << "the sample rate follows the restored bandwidth";
    EXPECT_EQ(window->ui().Buffers->currentText(), QStringLiteral("2"));
    EXPECT_EQ(window->ui().BufferSizeEdit->currentText(), QStringLiteral("64536"));
    EXPECT_EQ(window->ui().cboSoundQuality->currentText(), QStringLiteral("8 bit"));
    EXPECT_EQ(window->ui().WaveForm->currentIndex(), 2);
    EXPECT_TRUE(window->ui().DisableScreensaver->isChecked());
    EXPECT_TRUE(window->ui().FreqSlider1->isChecked());
    EXPECT_FALSE(window->ui().Flashscreenwhenfinished1->isChecked());
    EXPECT_TRUE(window->ui().chkPositiveOffset->isChecked());
    EXPECT_TRUE(window->core().engineState().PositiveOffsetOn) << "the box ran its click handler";
    // Nothing else is kept: the fields and the presets start from the design.
    EXPECT_EQ(window->ui().fEdit->text(), QStringLiteral("1000"));
    EXPECT_EQ(window->presets().slot(1).fEdit, "1000");
    EXPECT_EQ(window->presets().slot(1).WaveForm, 0) << "the slots are filled before the settings are read";
    EXPECT_FALSE(window->presets().slot(1).PositiveOffset);
}

// The option "gapless scripts" has no control of its own in the window yet: its setter turns it on,
// the close stores it as GaplessScripts, and the next start reads it back into the output. Off
// again, the file holds exactly the nine.
TEST_F(SettingsWindow, GaplessScriptsSurvivesACloseAndIsStoredOnlyWhileOn) {
    EXPECT_FALSE(window->gaplessScripts());
    EXPECT_FALSE(window->core().scriptStream()) << "off by default";
    window->setGaplessScripts(true);
    window->ui().Exit1->trigger();
    EXPECT_EQ(QSettings(settingsFile(), QSettings::IniFormat).value("GaplessScripts").toString(),
              QStringLiteral("1"));

    window = makeWindow({"Card A", "Card B"});
    EXPECT_TRUE(window->gaplessScripts());
    EXPECT_TRUE(window->core().scriptStream());
    window->setGaplessScripts(false);
    window->ui().Exit1->trigger();
    const QSettings stored(settingsFile(), QSettings::IniFormat);
    // Switched off, the key has to vanish and not turn into "0"; otherwise ten keys would be left.
    EXPECT_FALSE(stored.contains("GaplessScripts"));
    EXPECT_EQ(stored.allKeys().size(), 9);
}

// The wave forms after the three of the design are kept by their numbers like those: through a
// close and the next start, and in a preset and its file.
TEST_F(SettingsWindow, TheNewWaveFormsSurviveACloseAndAPresetFile) {
    for (const WaveFormInfo& w : waveForms()) {
        if (w.number < 3)
            continue;
        SCOPED_TRACE(w.commandName);
        window->ui().WaveForm->setCurrentIndex(w.number);
        emit window->ui().WaveForm->activated(w.number);
        window->ui().Exit1->trigger();
        {
            const QSettings stored(settingsFile(), QSettings::IniFormat);
            EXPECT_EQ(stored.value("WaveForm").toString(), QString::number(w.number));
        }
        window = makeWindow({"Card A", "Card B"});
        EXPECT_EQ(window->ui().WaveForm->currentIndex(), w.number);
        EXPECT_EQ(window->ui().WaveForm->currentText(), QString::fromUtf8(w.listText));
    }
    showAndActivate();
    window->ui().Store->trigger();
    const int last = static_cast<int>(waveForms().size()) - 1;
    EXPECT_EQ(window->presets().slot(1).WaveForm, last);
    const QString path = file("waves.tnp");
    answerFileDialog(path);
    window->ui().SaveSweepSettingsAs1->trigger();
    const std::string saved = readFile(path);
    // Slot 1: ..., the level "100", the wave form's number, the loop "True", ...
    EXPECT_NE(saved.find("\r\n100\r\n" + std::to_string(last) + "\r\nTrue\r\n"), std::string::npos);
    window->ui().WaveForm->setCurrentIndex(0);
    answerFileDialog(path);
    window->ui().LoadSweepSettings1->trigger();
    window->ui().Mem1->click();
    EXPECT_EQ(window->ui().WaveForm->currentIndex(), last);
    EXPECT_TRUE(watcher.seen().empty());
}

// The high rates and wide resolutions follow the lists' items of old: chosen as a user does, they
// survive a close and a new start, stored beside "Fs" and "SoundQ" (which hold the nearest items of
// old); the sample rate and the output's encoding follow them.
TEST_F(SettingsWindow, TheHighRatesAndWideResolutionsSurviveARestart) {
    const auto choose = [](QComboBox* list, const QString& text) {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    };
    QStringList bandwidths, resolutions;
    for (int i = 0; i < window->ui().FSList->count(); ++i)
        bandwidths << window->ui().FSList->itemText(i);
    for (int i = 0; i < window->ui().cboSoundQuality->count(); ++i)
        resolutions << window->ui().cboSoundQuality->itemText(i);
    EXPECT_EQ(bandwidths.join(u' ').toStdString(), "5512.5 11025 22050 24000 48000 88200 96000");
    EXPECT_EQ(resolutions.join(u' ').toStdString(), "8 bit 16 bit 24 bit 32 bit float");

    const struct {
        const char* bandwidth;
        const char* resolution;
        int rate;
        SampleEncoding encoding;
        int fs, soundQ; // as stored for programs that know only the items of old
        const char* high;
    } cases[] = {
        {"96000", "24 bit", 192000, SampleEncoding::Signed24, 4, 1, "HighFs=6 HighSoundQ=2"},
        {"88200", "float", 176400, SampleEncoding::Float32, 4, 1, "HighFs=5 HighSoundQ=4"},
        {"22050", "32 bit", 44100, SampleEncoding::Signed32, 2, 1, "HighSoundQ=3"},
        {"11025", "16 bit", 22050, SampleEncoding::Signed16, 1, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.high);
        choose(window->ui().FSList, QString::fromLatin1(c.bandwidth));
        choose(window->ui().cboSoundQuality, QString::fromLatin1(c.resolution));
        EXPECT_EQ(window->core().sampleRate(), c.rate);
        window->ui().Exit1->trigger();
        {
            const QSettings stored(settingsFile(), QSettings::IniFormat);
            EXPECT_EQ(stored.value("Fs").toInt(), c.fs);
            EXPECT_EQ(stored.value("SoundQ").toInt(), c.soundQ);
            QStringList high;
            for (const QString& key : stored.allKeys())
                if (key.startsWith(u"High"))
                    high << key + u'=' + stored.value(key).toString();
            EXPECT_EQ(high.join(u' ').toStdString(), c.high);
        }
        window = makeWindow({"Card A", "Card B"});
        EXPECT_EQ(window->ui().FSList->currentText().toStdString(), c.bandwidth);
        EXPECT_EQ(window->ui().cboSoundQuality->currentText().toStdString(), c.resolution);
        EXPECT_EQ(window->core().sampleRate(), c.rate);
        EXPECT_EQ(window->core().output().sampleEncoding(), c.encoding);
    }
}

TEST_F(SettingsWindow, AnIndexOutsideItsListStartsWithTheDefaults) {
    // No window has been closed in this test, so neither the folder nor the file has been made
    // yet.
    QDir().mkpath(configHome.path() + QStringLiteral("/Vestrel"));
    {
        // QSettings writes at the latest when it is destroyed, so the block must end before the
        // new window reads the file.
        QSettings stored(settingsFile(), QSettings::IniFormat);
        for (const char* name : {"Buffers", "BufferSize", "WaveForm", "Flashscreenwhenfinished",
                                 "DisableScreensaver", "FreqSlider1", "PositiveOffset"})
            stored.setValue(QLatin1String(name), 1);
        stored.setValue("SoundQ", 0);
        // The only value outside its list, yet it discards the good ones too: SoundQ 0 would be "8
        // bit" and FreqSlider1 1 a checked box, but "16 bit" and an unchecked box are expected
        // below.
        stored.setValue("Fs", 7);
    }
    window = makeWindow({"Card A", "Card B"});
    EXPECT_EQ(window->ui().FSList->currentText(), QStringLiteral("11025"));
    EXPECT_EQ(window->core().sampleRate(), 22050);
    EXPECT_EQ(window->ui().cboSoundQuality->currentText(), QStringLiteral("16 bit"));
    EXPECT_FALSE(window->ui().FreqSlider1->isChecked());
}

TEST_F(SettingsWindow, AFailedWriteIsToldOnceAndTheWindowStillCloses) {
    // A plain file where the maker's folder belongs.
    QFile blocker(configHome.path() + QStringLiteral("/Vestrel"));
    // With a file of that name in place the folder cannot be made, so the write fails whatever
    // rights the test runs with.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    showAndActivate();
    window->ui().Exit1->trigger();
    EXPECT_FALSE(window->isVisible());
    const std::vector<std::string> seen = watcher.take();
    // One box for the whole store, not one for each of the settings.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("Die Einstellungen konnten nicht gespeichert werden"), std::string::npos)
        << seen[0];
}

TEST_F(SettingsWindow, SessionEndClosesTheWindowAndStoresTheSettings) {
    showAndActivate();
    window->ui().FSList->setCurrentIndex(2);
    // Has to come before raise(): under the default action, SIGTERM would end the test process
    // itself.
    closeAtSessionEnd(*window);
    ASSERT_EQ(::raise(SIGTERM), 0);
    // The window may close only once the event loop runs again, so this is waited for and not
    // checked straight after raise().
    ASSERT_TRUE(waitFor([this] { return !window->isVisible(); }));
    const QSettings stored(settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Fs").toString(), QStringLiteral("2"));
    // A second signal ends the program the usual way.
    struct sigaction now {};
    // With a null new action, sigaction changes nothing and only reports the one in force.
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(SettingsWindow, MemoryButtonsRecallAndStore) {
    showAndActivate();
    window->ui().Mem2->click();
    EXPECT_EQ(window->ui().fEdit->text(), QStringLiteral("1000"));
    window->ui().fEdit->setText(QStringLiteral("440"));
    // Not a number on purpose: a slot keeps the text of the field as it stands and must give it
    // back unchanged.
    window->ui().Duration->setText(QStringLiteral("abc"));
    // The recall above left the loop checked, so this click unchecks it. Slot 2 must later bring
    // back the unchecked box, and the untouched slot 3 the checked one.
    window->ui().chkLoop->click();
    window->ui().Store2->trigger();
    window->ui().Memory3->click();
    EXPECT_EQ(window->ui().fEdit->text(), QStringLiteral("1000"));
    EXPECT_TRUE(window->ui().chkLoop->isChecked());
    window->ui().Mem2->click();
    EXPECT_EQ(window->ui().fEdit->text(), QStringLiteral("440"));
    EXPECT_EQ(window->ui().Duration->text(), QStringLiteral("abc"));
    EXPECT_FALSE(window->ui().chkLoop->isChecked());
    EXPECT_FALSE(window->core().playing()) << "recall does not switch the output";
    // Storing changes the values of a slot but not its caption.
    EXPECT_EQ(window->ui().Mem2->text(), QStringLiteral("Speicher 2"));
}

TEST_F(SettingsWindow, RenameInPlace) {
    showAndActivate();
    // Begin: the box over the button shows the button's caption and has the focus.
    window->ui().Rename1->trigger();
    ASSERT_TRUE(window->ui().Mem2Edit->isVisible());
    EXPECT_TRUE(window->ui().Mem2Edit->isEnabled());
    EXPECT_EQ(window->ui().Mem2Edit->text(), QStringLiteral("Speicher 2"));
    EXPECT_TRUE(waitFor([this] { return window->ui().Mem2Edit->hasFocus(); }));
    QTest::keyClick(window->ui().Mem2Edit, Qt::Key_End);
    QTest::keyClicks(window->ui().Mem2Edit, QStringLiteral(" Bass"));
    window->ui().Mem2Edit->insert(QStringLiteral(" – tief")); // typed with a compose key
    QTest::keyClick(window->ui().Mem2Edit, Qt::Key_Return);
    EXPECT_FALSE(window->ui().Mem2Edit->isVisible());
    EXPECT_FALSE(window->ui().Mem2Edit->isEnabled());
    EXPECT_EQ(window->ui().Mem2->text(), QStringLiteral("Speicher 2 Bass – tief"));
    EXPECT_EQ(window->presets().slot(2).Name, "Speicher 2 Bass – tief");
    EXPECT_FALSE(window->core().playing()) << "Enter in the box did not switch the output";

    // Leaving the box commits too; an empty name is a blank button.
    window->ui().Rename3->trigger();
    EXPECT_TRUE(waitFor([this] { return window->ui().Mem4Edit->hasFocus(); }));
    window->ui().Mem4Edit->clear();
    window->ui().fEdit->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(window->ui().Mem4Edit->isVisible());
    EXPECT_EQ(window->ui().Memory4->text(), QString());
    EXPECT_EQ(window->presets().slot(4).Name, "");

    // Escape cancels: the box closes and the button and the slot keep their names.
    window->ui().Rename->trigger();
    EXPECT_TRUE(waitFor([this] { return window->ui().Mem1Edit->hasFocus(); }));
    QTest::keyClicks(window->ui().Mem1Edit, QStringLiteral(" neu"));
    QTest::keyClick(window->ui().Mem1Edit, Qt::Key_Escape);
    EXPECT_FALSE(window->ui().Mem1Edit->isVisible());
    EXPECT_EQ(window->ui().Mem1->text(), QStringLiteral("Speicher 1"));
    EXPECT_EQ(window->presets().slot(1).Name, "Memory 1");

    // The ON/OFF button is the default button again.
    window->ui().fEdit->setFocus();
    QTest::keyClick(window->ui().fEdit, Qt::Key_Return);
    EXPECT_TRUE(waitFor([this] { return window->core().playing(); }));
    window->ui().OnButton->click();
}

TEST_F(SettingsWindow, SaveAndLoadToneSettings) {
    showAndActivate();
    const QString path = file("bank"); // typed without the extension
    answerFileDialog(path);
    window->ui().SaveSweepSettingsAs1->trigger();
    // A fresh window saves the names Memory 1 to Memory 4 although its buttons read Speicher 1 to
    // Speicher 4. The captions take the file's names when it is loaded, as the end of the test
    // shows.
    EXPECT_EQ(readFile(path + QStringLiteral(".tnp")), FreshFile);
    ASSERT_EQ(dialogsSeen.size(), 1u);
    EXPECT_EQ(dialogsSeen[0], "SaveDialog2 Presets speichern");

    // Saving over it again asks the dialog's own question first.
    window->ui().fEdit->setText(QStringLiteral("440"));
    window->ui().Store->trigger();
    window->ui().SaveSweepSettingsAs1->trigger();
    // One question for two saves: the first found no file to replace.
    EXPECT_EQ(questionsSeen.size(), 1u);
    EXPECT_NE(readFile(path + QStringLiteral(".tnp")), FreshFile);

    // Loading the fresh file relabels the buttons and brings slot 1 back.
    QFile::remove(path + QStringLiteral(".tnp"));
    // Written by the test itself, since slot 1 now holds 440 and another save would not give the
    // fresh file.
    QFile fresh(path + QStringLiteral(".tnp"));
    ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
    fresh.write(FreshFile.data(), static_cast<qint64>(FreshFile.size()));
    fresh.close();
    window->ui().LoadSweepSettings1->trigger();
    EXPECT_EQ(captions(), (std::array<QString, 4>{"Memory 1", "Memory 2", "Memory 3", "Memory 4"}));
    EXPECT_EQ(window->presets().slot(1).fEdit, "1000");
    EXPECT_EQ(window->ui().fEdit->text(), QStringLiteral("440")) << "loading does not touch the tone fields";
    EXPECT_TRUE(watcher.seen().empty());
}

TEST_F(SettingsWindow, AFailedLoadIsShownAndChangesNothing) {
    showAndActivate();
    const QString path = file("broken.tnp");
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The first name and its line end take 10 bytes and a block is 68 long, so these 200 bytes run
    // from offset 10 to 210: slots 1 to 3 are whole, and slot 4 breaks off after "Memory". Its
    // missing lines count as empty text, which is refused where a boolean is due.
    broken.write(("Neu\r\n" + FreshFile.substr(FreshFile.find("\r\n") + 2, 200)).c_str());
    broken.close();
    const MemoryRecords before = window->presets().records();
    answerFileDialog(path);
    window->ui().LoadSweepSettings1->trigger();
    EXPECT_EQ(watcher.take(), std::vector<std::string>{"'' is not a valid boolean value"});
    // Three slots could be read before the error, the first with the new name "Neu", but not even
    // those may be taken over: a load changes all four slots or none.
    EXPECT_EQ(window->presets().records(), before);
    EXPECT_EQ(window->ui().Mem1->text(), QStringLiteral("Speicher 1"));

    // A name that does not exist fails in the load, not in the dialog.
    answerFileDialog(file("missing.tnp"));
    window->ui().LoadSweepSettings1->trigger();
    const std::vector<std::string> seen = watcher.take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("missing.tnp"), std::string::npos) << seen[0];
}

TEST_F(SettingsWindow, CancellingStopsThePlayingToneAndChangesNothingElse) {
    showAndActivate();
    window->ui().OnButton->click();
    ASSERT_TRUE(waitFor([this] { return window->core().playing(); }));
    // The empty path means cancel. The handler stays set, so it rejects the load dialog and later
    // the save dialog, which makes the two entries counted below.
    answerFileDialog({});
    window->ui().LoadSweepSettings1->trigger();
    EXPECT_FALSE(window->core().playing());
    window->ui().SaveSweepSettingsAs1->trigger();
    EXPECT_EQ(dialogsSeen.size(), 2u);
    EXPECT_EQ(window->ui().Mem1->text(), QStringLiteral("Speicher 1"));
}

TEST_F(SettingsWindow, ATnpFileOnTheCommandLineIsLoadedAfterTheSettings) {
    const QString path = file("start.tnp");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    std::string bytes = FreshFile;
    // The 8 characters are "Memory 1". The line end after them stays, so slot 1 gets a new name
    // and the rest of the file still fits.
    bytes.replace(0, 8, "Start");
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    f.close();
    window = makeWindow({"Card A", "Card B"}, path);
    EXPECT_EQ(window->ui().Mem1->text(), QStringLiteral("Start"));
    EXPECT_EQ(window->ui().Mem2->text(), QStringLiteral("Memory 2"));

    // A broken one is shown in a box; the window is made all the same.
    QFile::rename(path, file("bad.tnp"));
    QFile bad(file("bad.tnp"));
    // The rename brought the good content along; Truncate drops it, so that only the line "x" is
    // left.
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("x\r\n");
    bad.close();
    window = makeWindow({"Card A", "Card B"}, file("bad.tnp"));
    EXPECT_EQ(watcher.take().size(), 1u);
    EXPECT_EQ(window->ui().Mem1->text(), QStringLiteral("Speicher 1"));
    // Upper case is not the extension.
    QFile upper(file("upper.TNP"));
    ASSERT_TRUE(upper.open(QIODevice::WriteOnly));
    upper.write(bytes.data(), static_cast<qint64>(bytes.size()));
    upper.close();
    window = makeWindow({"Card A", "Card B"}, file("upper.TNP"));
    // The bytes are those that gave "Start" above, so the old caption can only mean that the file
    // was not loaded.
    EXPECT_EQ(window->ui().Mem1->text(), QStringLiteral("Speicher 1"));
}

} // namespace
} // namespace tovin::testing
