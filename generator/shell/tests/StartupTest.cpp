// Start-up: the splash's timing, the command-line rules and the order of the windows.
#include "ShellTestSupport.h"

#include "Startup.h"
#include "TAboutBox.h"
#include "TfrmFlash.h"
#include "TfrmFrequencySlider.h"
#include "TfrmScript.h"
#include "TfrmStartSplash.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

namespace tovin::testing {
namespace {

// The three callbacks write to one shared log, so the comparison checks the order of opacity
// steps, waits and the repaint as well as their values. Nothing really sleeps here: a wait only
// leaves its length in the log.
TEST(Splash, FadesInHoldsAndFadesOutNeverFullyOpaque) {
    ensureApplication();
    std::vector<std::string> log;
    SplashTiming timing;
    timing.setOpacity = [&](int alpha) { log.push_back("alpha " + std::to_string(alpha)); };
    timing.wait = [&](int ms) { log.push_back("wait " + std::to_string(ms)); };
    timing.repaint = [&] { log.push_back("repaint"); };
    splash::fadeIn(timing);
    splash::hold(timing);
    splash::fadeOut(timing);

    std::vector<std::string> expected;
    // Fading in runs from 16 * 1 = 16 to 16 * 15 = 240, so the last step still leaves the window
    // slightly transparent.
    for (int step = 1; step <= 15; ++step) {
        expected.push_back("alpha " + std::to_string(16 * step));
        expected.push_back("wait 20");
    }
    expected.push_back("repaint");
    // The hold is 15 waits of 50 ms, 750 ms together, with no opacity step between them.
    for (int round = 0; round < 15; ++round)
        expected.push_back("wait 50");
    // Fading out starts at 256 - 16 = 240, the value the fade-in ended with, and stops at 256 -
    // 240 = 16. Zero is not among the steps.
    for (int step = 1; step <= 15; ++step) {
        expected.push_back("alpha " + std::to_string(256 - 16 * step));
        expected.push_back("wait 20");
    }
    EXPECT_EQ(log, expected);
    EXPECT_EQ(std::count(log.begin(), log.end(), "alpha 255"), 0);
}

// Compares the plain picture with the keyed one pixel by pixel: a keyed pixel must have alpha 0
// exactly where the plain one is pure red.
TEST(Splash, WindowHasThePictureAndRedIsSeeThrough) {
    ensureApplication();
    TfrmStartSplash splash;
    EXPECT_EQ(splash.size(), QSize(535, 341));
    EXPECT_EQ(splash.imgSplash->geometry(), QRect(8, 9, 500, 300));
    EXPECT_EQ(splash.opacity(), 0);
    const QImage picture = TfrmStartSplash::picture();
    const QImage keyed = TfrmStartSplash::keyedPicture();
    ASSERT_EQ(picture.size(), QSize(500, 300));
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // The mask drops the alpha byte, so only the colour counts. The match is exact:
            // 0xFE0000 is not red here and must keep an alpha above 0.
            const bool isRed = (picture.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
            red += isRed;
            EXPECT_EQ(qAlpha(keyed.pixel(x, y)) == 0, isRed);
            // One wrong pixel ends the test; otherwise a wrong key colour could report up to 500 *
            // 300 = 150000 failures. An earlier failed check also ends it at the first pixel.
            if (::testing::Test::HasFailure())
                return;
        }
    EXPECT_GT(red, 0);                     // the corners are see-through
    // The limit is 500 * 100 = 50000 pixels, a third of the picture.
    EXPECT_LT(red, picture.width() * 100); // the picture itself is not
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits or underscores.
struct ArgumentCase {
    const char* name;
    std::vector<QString> arguments; // "@" stands for the folder with the files
    CommandLineAction action;
};

class CommandLine : public ::testing::TestWithParam<ArgumentCase> {
protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(folder.isValid());
        // The files exist and have the same content, so a result of None for x.TNS or x.TNP comes
        // from the name, not from a missing file. The names differ only in case, which needs a
        // case-sensitive file system.
        for (const char* file : {"x.TNS", "x.tns", "x.tnp", "x.TNP", "notes.txt", "xtns"}) {
            QFile f(folder.filePath(QString::fromLatin1(file)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("rem\r\nend\r\n");
        }
        // A path that exists and ends like a script but is a folder; its row expects None.
        QDir(folder.path()).mkdir(QStringLiteral("folder.tns"));
    }

    QStringList arguments() const {
        QStringList list;
        // Each argument is taken as a copy because replace() changes the string in place and the
        // parameter is const. "@/x.tns" becomes the temporary folder's path followed by "/x.tns".
        for (QString a : GetParam().arguments)
            list << a.replace(QLatin1Char('@'), folder.path());
        return list;
    }

    QTemporaryDir folder;
};

TEST_P(CommandLine, ChoosesWhatToDo) {
    EXPECT_EQ(classifyCommandLine(arguments()), GetParam().action);
}

// The rows fix the rules: the ending is compared with its case, "xtns" counts as a script although
// it has no dot, the path must be an existing file, and a script in second place does not count.
INSTANTIATE_TEST_SUITE_P(
    Rules, CommandLine,
    ::testing::Values(ArgumentCase{"none", {}, CommandLineAction::None},
                      ArgumentCase{"missing", {"@/missing.tns"}, CommandLineAction::None},
                      ArgumentCase{"upper", {"@/x.TNS"}, CommandLineAction::None},
                      ArgumentCase{"script", {"@/x.tns"}, CommandLineAction::PlayScript},
                      ArgumentCase{"scriptNoDot", {"@/xtns"}, CommandLineAction::PlayScript},
                      ArgumentCase{"secondIgnored", {"@/notes.txt", "@/x.tns"}, CommandLineAction::None},
                      ArgumentCase{"folder", {"@/folder.tns"}, CommandLineAction::None},
                      ArgumentCase{"settings", {"@/x.tnp"}, CommandLineAction::LoadToneSettings},
                      ArgumentCase{"settingsUpper", {"@/x.TNP"}, CommandLineAction::None},
                      ArgumentCase{"other", {"@/notes.txt"}, CommandLineAction::None}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });

class Startup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Builds the start-up object with its outside world replaced. The callbacks capture the
    // fixture, so the returned object must not outlive it; the tests hold it in a local variable.
    std::unique_ptr<GeneratorStartup> make(QStringList arguments) {
        StartupOptions options;
        options.makeBackend = [] { return std::make_unique<OfflineSink>(); };
        options.devices = [] { return std::vector<PlaybackDevice>{{"test:Card", "Card"}}; };
        // Adds up the requested milliseconds instead of sleeping, so a test can check the splash's
        // duration without waiting for it.
        options.sleep = [this](int ms) { slept += ms; };
        options.makeScreenSaverBus = [] { return std::unique_ptr<ScreenSaverBus>(); };
        // Stands in for playing a script: it records the path and whether the main window was
        // visible at that moment.
        options.runScript = [this](TfrmGenerator& window, TfrmScript& dialog, const QString& path) {
            scripts.push_back(path);
            mainShownDuringScript = window.isVisible();
            EXPECT_EQ(window.scriptDialog(), &dialog);
        };
        return std::make_unique<GeneratorStartup>(std::move(arguments), std::move(options));
    }

    // Creates an empty file and returns its full path; the file is closed when f goes out of
    // scope.
    QString file(const char* name) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    ConfigHome configHome;
    ModalWatcher watcher;
    QTemporaryDir folder;
    QStringList scripts;
    // Starts as true so that a test expecting false fails if the script callback never ran.
    bool mainShownDuringScript = true;
    int slept = 0;
};

TEST_F(Startup, CreatesTheWindowsInOrderAndTakesItsTimeInTheSplash) {
    auto startup = make({});
    startup->createWindows();
    // These checks are fatal because the lines after them dereference the pointers.
    ASSERT_NE(startup->mainWindow(), nullptr);
    ASSERT_NE(startup->aboutBox(), nullptr);
    ASSERT_NE(startup->scriptDialog(), nullptr);
    EXPECT_EQ(startup->mainWindow()->scriptDialog(), startup->scriptDialog());
    // The flash and slider windows come last; the slider window's creation applied the bandwidth
    // choice again, which gave the slider its range.
    ASSERT_NE(startup->flashWindow(), nullptr);
    ASSERT_NE(startup->frequencySlider(), nullptr);
    EXPECT_EQ(startup->mainWindow()->flashWindow(), startup->flashWindow());
    EXPECT_EQ(startup->mainWindow()->frequencySlider(), startup->frequencySlider());
    EXPECT_EQ(startup->frequencySlider()->FreqSlider->maximum(), 3741);
    EXPECT_EQ(startup->frequencySlider()->MaxFreqEdit->text(), QStringLiteral("11025"));
    EXPECT_FALSE(startup->frequencySlider()->isVisible());
    EXPECT_FALSE(startup->flashWindow()->isVisible());
    EXPECT_FALSE(startup->flashWindow()->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(startup->frequencySlider()->testAttribute(Qt::WA_QuitOnClose));
    // Fade-in, hold and fade-out: 300 + 750 + 300 = 1350 ms.
    EXPECT_EQ(slept, 15 * 20 + 15 * 50 + 15 * 20);
    EXPECT_FALSE(startup->mainWindow()->isVisible());
    EXPECT_TRUE(startup->firstArgument().isEmpty());
    // Without an argument the call returns false and the script callback is not reached.
    EXPECT_FALSE(startup->playCommandLineScript());
    EXPECT_TRUE(scripts.isEmpty());
    // Closing the main window ends the program; the dialogs do not keep it running.
    EXPECT_TRUE(startup->mainWindow()->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(startup->aboutBox()->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(startup->scriptDialog()->testAttribute(Qt::WA_QuitOnClose));
}

// The toolkit's own texts are German for the whole program; the program's texts stay as given.
TEST_F(Startup, StandardDialogsButtonsAndMenusSpeakGerman) {
    auto startup = make({});
    startup->createWindows();

    // Some desktop themes add accelerator marks to the standard buttons.
    const auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("x"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(plain(box.button(QMessageBox::Yes)->text()), QStringLiteral("Ja"));
    EXPECT_EQ(plain(box.button(QMessageBox::No)->text()), QStringLiteral("Nein"));
    EXPECT_EQ(plain(box.button(QMessageBox::Cancel)->text()), QStringLiteral("Abbrechen"));

    QFileDialog files(startup->mainWindow());
    // The toolkit's own dialog is needed: a native one would offer no button box to find and no
    // texts to read.
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto* buttons = files.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(plain(buttons->button(QDialogButtonBox::Cancel)->text()), QStringLiteral("Abbrechen"));
    EXPECT_EQ(files.labelText(QFileDialog::LookIn), QStringLiteral("Suchen in:"));

    // The caller owns the menu this call creates, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(startup->mainWindow()->ui().fEdit->createStandardContextMenu());
    QStringList entries;
    // An action's text may carry its shortcut after a tab; only the part before the tab is kept
    // for the comparison.
    for (QAction* action : menu->actions())
        entries << action->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_TRUE(entries.contains(QStringLiteral("&Rückgängig"))) << entries.join(u'|').toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Alles auswählen"))) << entries.join(u'|').toStdString();

    EXPECT_EQ(startup->aboutBox()->OKButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(startup->aboutBox()->AboutHelp->text(), QStringLiteral("Hilfe"));
    // The program's own button keeps "Cancel", while the standard button above reads "Abbrechen".
    EXPECT_EQ(startup->scriptDialog()->Cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(startup->scriptDialog()->Next->text(), QStringLiteral("Next"));
    EXPECT_EQ(startup->mainWindow()->ui().OnButton->text(), QStringLiteral("ON/OFF"));
}

// The list comparison also shows that the script ran exactly once and that the second argument was
// not played.
TEST_F(Startup, ScriptOnTheCommandLinePlaysWithoutShowingTheMainWindow) {
    const QString script = file("demo.tns");
    auto startup = make({script, QStringLiteral("ignored")});
    startup->createWindows();
    EXPECT_EQ(startup->firstArgument(), script);
    EXPECT_TRUE(startup->playCommandLineScript());
    EXPECT_EQ(scripts, QStringList{script});
    EXPECT_FALSE(mainShownDuringScript);
}

// Three ways not to be a script: an ending in the wrong case, a file that was never created, and a
// settings file. Each gets its own start-up object.
TEST_F(Startup, OtherArgumentsStartNormally) {
    for (const QString& argument :
         {file("demo.TNS"), folder.filePath(QStringLiteral("gone.tns")), file("bank.tnp")}) {
        auto startup = make({argument});
        startup->createWindows();
        // The argument is reported even when it is not played.
        EXPECT_EQ(startup->firstArgument(), argument);
        EXPECT_FALSE(startup->playCommandLineScript()) << argument.toStdString();
    }
    EXPECT_TRUE(scripts.isEmpty());
}

} // namespace
} // namespace tovin::testing
