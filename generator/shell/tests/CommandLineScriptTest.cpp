// A tone script named on the command line, in the start-up and as the real program; starting the
// script editor.
#include "ShellTestSupport.h"

#include "Startup.h"
#include "TfrmScript.h"
#include "WindowScriptHost.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

namespace tovin::testing {
namespace {

// Ends each line with CR LF, and opens the file in binary mode so these bytes are written as they
// stand. The stream closes on return, so the file is complete when the caller gets its path.
std::string writeScript(const QTemporaryDir& folder, const char* name,
                        const std::vector<std::string>& lines) {
    const std::string path = folder.filePath(QString::fromLatin1(name)).toStdString();
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines)
        out << line << "\r\n";
    return path;
}

// Runs the start-up in this process with an offline sink. The sink's callback notes the visibility
// of both windows each time it receives sound, so the checks after run() cover the time of playing
// and not just the end.
TEST(CommandLineScript, PlaysWithOnlyTheProgressDialogShownAndEnds) {
    ModalWatcher watcher;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = writeScript(folder, "cmd.tns", {"rem", "tone 440 1 0 50 100", "end"});

    // The callback needs the start-up object, which is built after it. The pointer is set before
    // run(), and the callback must not fire earlier because it dereferences it.
    GeneratorStartup* running = nullptr;
    int bytes = 0;
    std::vector<std::pair<bool, bool>> shown; // main window, progress dialog; while playing
    StartupOptions options;
    options.makeBackend = [&] {
        return std::make_unique<OfflineSink>([&](const std::uint8_t*, int size) {
            bytes += size;
            shown.emplace_back(running->mainWindow()->isVisible(), running->scriptDialog()->isVisible());
        });
    };
    options.devices = [] { return std::vector<PlaybackDevice>{{"test:Card A", "Card A"}}; };
    // The start-up's pauses are replaced by nothing, so they add no time to the test.
    options.sleep = [](int) {};
    options.makeScreenSaverBus = [] { return std::unique_ptr<ScreenSaverBus>(); };
    options.showSplash = false;
    GeneratorStartup startup({QString::fromStdString(path)}, std::move(options));
    running = &startup;

    // Should the script not play, the message loop shows the main window: end it there, so the
    // test fails instead of waiting.
    bool messageLoopRan = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        // The timer may fire before the main window exists, hence the null test.
        if (startup.mainWindow() && startup.mainWindow()->isVisible()) {
            messageLoopRan = true;
            QCoreApplication::quit();
        }
    });
    guard.start(20);
    EXPECT_EQ(startup.run(), 0);
    guard.stop();

    EXPECT_FALSE(messageLoopRan);
    // 22050 samples of 2 bytes make 44100 bytes. It is a lower bound, so a longer last buffer does
    // not fail the test.
    EXPECT_GE(bytes, 22050 * 2); // the whole second
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(shown.empty());
    for (const auto& [mainWindow, progress] : shown) {
        EXPECT_FALSE(mainWindow);
        EXPECT_TRUE(progress);
    }
    EXPECT_FALSE(startup.mainWindow()->isVisible());
    EXPECT_FALSE(startup.scriptDialog()->isVisible());
    EXPECT_TRUE(watcher.seen().empty());
}

// The program itself, on the offscreen platform, with its own home folder. ALSA's default device
// is its null device, so a tone plays without a sound server.
TEST(CommandLineScript, ProgramPlaysTheScriptEndsAndStoresNoSettings) {
    // One script has no tone line and the other has one, so the program must end by itself both
    // with and without having played.
    const std::vector<std::vector<std::string>> scripts = {
        {"rem quiet", "delay 0", "rem", "end"},
        {"rem one tone", "tone 440 1 0 50 100", "end"},
    };
    for (const auto& lines : scripts) {
        QTemporaryDir folder;
        QTemporaryDir home;
        ASSERT_TRUE(folder.isValid() && home.isValid());
        const std::string path = writeScript(folder, "run.tns", lines);
        const QString alsaConfig = folder.filePath(QStringLiteral("asound.conf"));
        {
            // The inner block closes the stream, so the configuration is on disk before the
            // program starts.
            std::ofstream conf(alsaConfig.toStdString());
            conf << "pcm.!default { type null }\n";
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Both variables point into the temporary folder: the user's own settings stay untouched,
        // and a settings file the program writes turns up in the search below.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("ALSA_CONFIG_PATH"), alsaConfig);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TOVINATOR_PROGRAM), {QString::fromStdString(path)});
        if (!process.waitForFinished(30000)) {
            // FAIL() returns from the test at once, so the process is killed and waited for first.
            process.kill();
            process.waitForFinished();
            FAIL() << "still running: " << lines.front() << "\n"
                   << process.readAllStandardError().toStdString();
        }
        // Checked apart from the exit code, which means something only after a normal exit.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << lines.front();
        EXPECT_EQ(process.exitCode(), 0) << lines.front() << "\n"
                                         << process.readAllStandardError().toStdString();

        std::vector<std::string> stored;
        // Hidden is needed to enter .config, whose name starts with a dot; without it a stored
        // file there would be missed.
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (file.endsWith(QStringLiteral(".conf")) || file.contains(QStringLiteral("Vestrel")))
                stored.push_back(file.toStdString());
        }
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(stored.empty()) << lines.front() << ": " << stored.front();
    }
}

// Puts a small shell script in the editor's place, which writes its argument count to a marker
// file. The marker shows that it was started and with how many arguments; the absence of the pwned
// files shows that the folder name was not run as commands.
TEST(OpenScriptEditor, StartsTheEditorFromTheFolderWithoutArgumentsOrShell) {
    ModalWatcher watcher;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A folder name that a shell would take for commands.
    const QString folder = root.filePath(QStringLiteral("my editor;touch pwned $(touch pwned2)"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString marker = root.filePath(QStringLiteral("marker"));
    {
        QFile editor(QDir(folder).filePath(QStringLiteral("pandrel")));
        ASSERT_TRUE(editor.open(QIODevice::WriteOnly));
        editor.write("#!/bin/sh\necho \"$#\" > '" + QFile::encodeName(marker) + "'\n");
        // Closed before the start so the whole script is written out. The new file also needs the
        // owner's execute permission to be started as a program.
        editor.close();
        editor.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    TfrmGenerator::startEditor(folder);
    // Waits for content, not mere existence: the shell creates the file for the redirection before
    // echo writes to it.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(marker).size() > 0; }, 10000));
    QFile result(marker);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll().trimmed(), QByteArray("0")); // no arguments
    // Relative names in touch land in the working directory of whoever runs them, so each
    // candidate directory is searched.
    for (const QString& dir : {QDir::currentPath(), root.path(), folder})
        for (const char* name : {"pwned", "pwned2"})
            EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(QString::fromLatin1(name)))) << name;

    // An editor that is not there: nothing is reported.
    TfrmGenerator::startEditor(root.filePath(QStringLiteral("nowhere")));
    // Keeps handling events for a moment, so a message box that came late would still be seen.
    QTest::qWait(50);
    EXPECT_TRUE(watcher.seen().empty());
}

} // namespace
} // namespace tovin::testing
