// The sound options dialog of the main window: its German controls, what OK and Abbrechen do, its
// help, the stored options, and a window playing with the options exactly what --render writes.
#include "ShellTestSupport.h"

#include "StereoOptionsBox.h"
#include "TfrmScript.h"
#include "TfrmSoundOptions.h"
#include "WaveFormList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <map>

namespace tovin::testing {
namespace {

class SoundOptionsWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The dialog is expected here; any other modal box still fails the test.
        watcher.setHandler([](QWidget* modal) { return qobject_cast<TfrmSoundOptions*>(modal) != nullptr; });
    }

    TfrmSoundOptions* openDialog() {
        window->ui().SoundOptions1->trigger();
        return window->soundOptionsDialog();
    }

    // Opens the dialog, sets its controls as the user would and presses OK.
    void choose(const SignalOptions& options) {
        TfrmSoundOptions* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->chkRamp->setChecked(options.rampMs > 0);
        if (options.rampMs > 0)
            dialog->edtRampMs->setValue(options.rampMs);
        dialog->chkExactLength->setChecked(options.exactLength);
        dialog->chkBandLimited->setChecked(options.bandLimited);
        dialog->chkDither->setChecked(options.dither);
        dialog->btnOK->click();
        ASSERT_FALSE(dialog->isVisible());
    }
};

TEST_F(SoundOptionsWindow, TheOptionsMenuOpensTheGermanDialogOverTheWindow) {
    QAction* item = window->ui().SoundOptions1;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("&Klangoptionen..."));
    EXPECT_TRUE(window->ui().Recall1->actions().contains(item));
    EXPECT_EQ(window->ui().Recall1->title(), QStringLiteral("&Optionen"));

    showAndActivate();
    TfrmSoundOptions* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), window.get()); // a child window: it stays above the main window
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Klangoptionen"));
    EXPECT_EQ(dialog->grpCleanSignals->title(), QStringLiteral("Saubere Signale"));
    EXPECT_EQ(dialog->btnOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog->btnCancel->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(dialog->btnHelp->text(), QStringLiteral("&Hilfe"));
    EXPECT_EQ(dialog->edtRampMs->minimum(), 1);
    EXPECT_EQ(dialog->edtRampMs->maximum(), 50);
    // Every option off at first; the length offered is the usual 5 ms, usable once the ramp is on.
    EXPECT_FALSE(dialog->chkRamp->isChecked());
    EXPECT_FALSE(dialog->chkExactLength->isChecked());
    EXPECT_FALSE(dialog->chkBandLimited->isChecked());
    EXPECT_FALSE(dialog->chkDither->isChecked());
    EXPECT_EQ(dialog->chkDither->text(), QStringLiteral("&Dither bei 8 und 16 bit (TPDF)"));
    EXPECT_EQ(dialog->edtRampMs->value(), 5);
    EXPECT_FALSE(dialog->edtRampMs->isEnabled());
    dialog->chkRamp->click();
    EXPECT_TRUE(dialog->edtRampMs->isEnabled());
    EXPECT_EQ(dialog->lblRampMs->buddy(), dialog->edtRampMs);

    // A screen reader's names and descriptions, each control its own.
    QStringList names;
    for (QWidget* w : std::initializer_list<QWidget*>{
             dialog->chkRamp, dialog->edtRampMs, dialog->chkExactLength, dialog->chkBandLimited,
             dialog->chkDither, dialog->btnOK, dialog->btnCancel, dialog->btnHelp}) {
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        names << w->accessibleName();
    }
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 8);
    for (QWidget* w :
         std::initializer_list<QWidget*>{dialog->chkRamp, dialog->edtRampMs, dialog->chkExactLength,
                                         dialog->chkBandLimited, dialog->chkDither})
        EXPECT_FALSE(w->accessibleDescription().isEmpty()) << w->objectName().toStdString();

    // Abbrechen changes nothing.
    dialog->chkExactLength->setChecked(true);
    dialog->btnCancel->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(window->signalOptions(), SignalOptions{});
}

TEST_F(SoundOptionsWindow, OkAppliesWhatTheDialogShowsAndItShowsItAgain) {
    const SignalOptions cases[] = {
        {.rampMs = 12, .exactLength = true},
        {.bandLimited = true},
        {.rampMs = 50, .exactLength = true, .bandLimited = true},
        {.rampMs = 1},
        {.dither = true},
        {.rampMs = 5, .dither = true},
        {},
    };
    for (const SignalOptions& c : cases) {
        choose(c);
        EXPECT_EQ(window->signalOptions(), c);
        TfrmSoundOptions* dialog = openDialog();
        EXPECT_EQ(dialog->signalOptions(), c);
        EXPECT_EQ(dialog->edtRampMs->isEnabled(), c.rampMs > 0);
        dialog->btnCancel->click();
    }
    // A ramp switched off offers its last length again.
    choose({.rampMs = 33});
    choose({});
    EXPECT_EQ(openDialog()->edtRampMs->value(), 33);
    window->soundOptionsDialog()->btnCancel->click();
}

TEST_F(SoundOptionsWindow, OpeningTheDialogStopsATone) {
    window->OnButtonClick();
    ASSERT_TRUE(window->core().output().Active());
    openDialog();
    EXPECT_FALSE(window->core().output().Active());
    window->soundOptionsDialog()->btnCancel->click();
}

TEST_F(SoundOptionsWindow, HilfeF1AndF1OnTheMenuItemOpenTheOptionsPage) {
    TfrmSoundOptions* dialog = openDialog();
    dialog->btnHelp->click();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &f1);
    EXPECT_TRUE(dialog->isVisible()); // help does not close the dialog
    dialog->btnCancel->click();
    QMenu* menu = window->ui().Recall1;
    menu->setActiveAction(window->ui().SoundOptions1);
    QKeyEvent menuF1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &menuF1);
    EXPECT_EQ(openedHelp,
              (std::vector<std::string>{"klangoptionen.html", "klangoptionen.html", "klangoptionen.html"}));
}

// Every option of the dialog has an Alt key of its own, and each reaches its control.
TEST_F(SoundOptionsWindow, EveryOptionHasItsOwnAltKey) {
    showAndActivate();
    TfrmSoundOptions* dialog = openDialog();
    ASSERT_TRUE(waitFor([dialog] { return dialog->isActiveWindow(); }));
    std::map<QString, QStringList> owners; // mnemonic -> the texts that carry it
    const auto note = [&](const QString& text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        EXPECT_FALSE(key.isEmpty()) << text.toStdString() << " has no Alt key";
        if (!key.isEmpty())
            owners[key.toString()].append(text);
    };
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (qobject_cast<QCheckBox*>(b) || b == dialog->btnHelp)
            note(b->text());
    for (QGroupBox* g : dialog->findChildren<QGroupBox*>())
        if (g->isCheckable())
            note(g->title());
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->buddy())
            note(l->text());
    for (const auto& [key, texts] : owners)
        EXPECT_EQ(texts.size(), 1) << key.toStdString() << ": " << texts.join(u", ").toStdString();

    // The keys as a user presses them.
    auto* stereo = dialog->findChild<StereoOptionsBox*>();
    auto* gapless = dialog->findChild<QCheckBox*>(QStringLiteral("chkGaplessScripts"));
    dialog->chkRamp->setChecked(true);
    QTest::keyClick(dialog, Qt::Key_L, Qt::AltModifier);
    EXPECT_TRUE(dialog->edtRampMs->hasFocus()) << "Alt+L: the ramp's length";
    QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
    // A button's Alt key clicks it the way the toolkit animates a click: a moment later.
    EXPECT_TRUE(waitFor([gapless] { return gapless->isChecked(); })) << "Alt+R: gapless scripts";
    QTest::keyClick(dialog, Qt::Key_Z, Qt::AltModifier);
    EXPECT_TRUE(waitFor([stereo] { return stereo->isChecked(); })) << "Alt+Z: the stereo group";
    dialog->btnCancel->click();
}

// The per-ear group and "Lückenlose Skripte" sit in the same dialog: OK hands their values to the
// window, Abbrechen keeps the window's, and the dialog shows what the window holds.
TEST_F(SoundOptionsWindow, TheStereoGroupAndTheGaplessBoxApplyOnOkOnly) {
    TfrmSoundOptions* dialog = openDialog();
    auto* stereo = dialog->findChild<StereoOptionsBox*>();
    auto* gapless = dialog->findChild<QCheckBox*>(QStringLiteral("chkGaplessScripts"));
    ASSERT_NE(stereo, nullptr);
    ASSERT_NE(gapless, nullptr);
    EXPECT_FALSE(stereo->options().on);
    EXPECT_FALSE(gapless->isChecked());
    EXPECT_EQ(gapless->accessibleName(), QStringLiteral("Lückenlose Skripte"));

    const StereoOptions chosen{
        .on = true, .route = StereoRoute::Left, .invertRight = true, .beatCentiHz = -250};
    stereo->setOptions(chosen);
    gapless->setChecked(true);
    dialog->btnCancel->click();
    EXPECT_FALSE(window->stereoOptions().on) << "Abbrechen keeps the window's options";
    EXPECT_FALSE(window->gaplessScripts());

    dialog = openDialog();
    EXPECT_FALSE(stereo->options().on) << "the dialog shows the window's options again";
    stereo->setOptions(chosen);
    gapless->setChecked(true);
    dialog->btnOK->click();
    EXPECT_EQ(window->stereoOptions(), chosen);
    EXPECT_TRUE(window->gaplessScripts());

    window->setStereoOptions({});
    window->setGaplessScripts(false);
    openDialog();
    EXPECT_FALSE(stereo->options().on);
    EXPECT_FALSE(gapless->isChecked());
    window->soundOptionsDialog()->btnCancel->click();
}

// Chosen options are stored when the window closes, under their own keys, and the next window
// starts with them.
TEST_F(SoundOptionsWindow, ChosenOptionsAreStoredAndReadAtTheNextStart) {
    const SignalOptions chosen{.rampMs = 8, .bandLimited = true, .dither = true};
    choose(chosen);
    window->close();
    QFile file(configHome.path() + QStringLiteral("/Vestrel/Tovin Generator.conf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_TRUE(lines.contains("RampMs=8"));
    EXPECT_TRUE(lines.contains("BandLimited=1"));
    EXPECT_FALSE(lines.contains("ExactLength=1"));
    EXPECT_TRUE(lines.contains("Dither=1"));

    window = makeWindow({"Card A"});
    EXPECT_EQ(window->signalOptions(), chosen);
    EXPECT_EQ(openDialog()->signalOptions(), chosen);
    window->soundOptionsDialog()->btnCancel->click();
}

// The samples of a WAV file: the bytes of its data chunk.
std::string wavData(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    const qsizetype data = bytes.indexOf("data", 12);
    return data < 0 ? std::string() : bytes.mid(data + 8).toStdString();
}

// The window with options chosen in the dialog plays, byte for byte, what --render writes with the
// same options; and the options make a difference.
TEST_F(SoundOptionsWindow, AWindowWithOptionsPlaysWhatRenderWritesWithThem) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString script = folder.filePath(QStringLiteral("clean.tns"));
    {
        std::ofstream out(script.toStdString(), std::ios::binary);
        out << "tone 3000 1 0 0 80\r\ntone 440 1 4 50 100\r\nsweep 100 5000 2 0 0 100 1\r\nend\r\n";
    }
    TfrmScript dialog(window.get(), window->core());
    window->setScriptDialog(&dialog);
    std::string played;
    onPlayed = [&played](const std::uint8_t* data, int size) {
        played.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    const auto playInWindow = [&](const SignalOptions& options) {
        played.clear();
        choose(options);
        window->ui().WaveForm->setCurrentIndex(1); // square
        window->Runscript(script);
        return played;
    };
    const auto render = [&](const QStringList& options) {
        const QString out = folder.filePath(QStringLiteral("out.wav"));
        QProcess process;
        process.start(
            QStringLiteral(TOVINATOR_PROGRAM),
            QStringList{QStringLiteral("--render"), out, QStringLiteral("--wave"), QStringLiteral("square")} +
                options + QStringList{script});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return wavData(out);
    };

    const std::string clean = playInWindow({.rampMs = 5, .exactLength = true, .bandLimited = true});
    const std::string rendered = render({QStringLiteral("--ramp"), QStringLiteral("5"),
                                         QStringLiteral("--exact-length"), QStringLiteral("--band-limited")});
    ASSERT_FALSE(clean.empty());
    EXPECT_EQ(clean.size(), std::size_t{(22050 + 22050 + 44100) * 2}); // exact lengths at 22050/s
    EXPECT_TRUE(clean == rendered) << clean.size() << " bytes played, " << rendered.size() << " rendered";

    const std::string plain = playInWindow({});
    EXPECT_TRUE(plain == render({}));
    EXPECT_NE(plain.size(), clean.size());

    // Dither, and a wide resolution with a high rate chosen in the window's lists.
    const std::string dithered = playInWindow({.dither = true});
    EXPECT_TRUE(dithered == render({QStringLiteral("--dither")}));
    EXPECT_NE(dithered, plain);
    for (const auto& [list, text] : {std::pair{window->ui().cboSoundQuality, QStringLiteral("24 bit")},
                                     std::pair{window->ui().FSList, QStringLiteral("96000")}}) {
        list->setCurrentIndex(list->findText(text));
        emit list->activated(list->currentIndex());
    }
    const std::string wide = playInWindow({.dither = true});
    EXPECT_EQ(wide.size() % 3, 0u);
    EXPECT_TRUE(wide == render({QStringLiteral("--resolution"), QStringLiteral("24"),
                                QStringLiteral("--bandwidth"), QStringLiteral("96000")}))
        << "dither does nothing at 24 bits";
    window->setScriptDialog(nullptr);
}

} // namespace
} // namespace tovin::testing
