// pandrel's command line without a display: --help and --version answer, a wrong option opens no
// window; "--" lets a script whose name begins with "-" follow.
#include "EditorStartup.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>

namespace tovin::editor {
namespace {

struct ProgramRun {
    int status = -1;
    bool crashed = false;
    std::string out;
    std::string err;
};

// With `offscreen`, Qt's offscreen platform is there: a window could open, and must not.
ProgramRun runPandrel(const QStringList& args, bool offscreen) {
    // QCoreApplication keeps references to argc and argv for its whole life. It is made on the
    // first call and stays for the later ones, so both must outlive this function.
    static int argc = 1;
    static char name[] = "editor_command_line_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these three the program inherits no display from the desktop the tests run on, so
    // the run behaves the same there as on a bare machine.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(variable));
    if (offscreen)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(PANDREL_PROGRAM), args);
    ProgramRun run;
    // An open window would keep the program running, so 30 seconds without an end counts as a
    // failure. The program is killed and waited for, and the run still returns with what was
    // written.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "pandrel did not end: a window opened?";
    }
    // The exit code means something only after a normal exit, so a crash is kept apart from the
    // status.
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

TEST(EditorCommandLine, HelpVersionAndWrongOptionsNeedNoWindow) {
    for (const bool offscreen : {false, true}) {
        for (const char* help : {"--help", "-h"}) {
            const ProgramRun run = runPandrel({QString::fromLatin1(help)}, offscreen);
            EXPECT_FALSE(run.crashed);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, editorUsage());
            EXPECT_EQ(run.err, "");
        }
        EXPECT_NE(editorUsage().find("Aufruf: pandrel [SKRIPT.tns]"), std::string::npos);

        const ProgramRun version = runPandrel({QStringLiteral("--version")}, offscreen);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, "Tovin Script Editor 3.4\n");

        for (const char* wrong : {"--bogus", "-x"}) {
            // A script name follows the wrong option, to show that the option alone decides the
            // answer, even with something to open.
            const ProgramRun run =
                runPandrel({QString::fromLatin1(wrong), QStringLiteral("a.tns")}, offscreen);
            EXPECT_FALSE(run.crashed);
            EXPECT_EQ(run.status, 2) << wrong;
            EXPECT_EQ(run.out, "") << wrong;
            EXPECT_EQ(run.err, "pandrel: Unbekannte Option " + std::string(wrong) + "\n" + editorUsage());
        }
    }
}

TEST(EditorCommandLine, ADoubleDashEndsTheOptions) {
    // Only a leading "--" is dropped. After a first name, as in the next check, it stays as one of
    // the words of the script's name.
    EXPECT_EQ(scriptArguments({"--", "-a", "b.tns"}), (QStringList{"-a", "b.tns"}));
    EXPECT_EQ(scriptArguments({"my", "--", "script.tns"}), (QStringList{"my", "--", "script.tns"}));
    EXPECT_EQ(scriptArguments({}), QStringList{});
}

} // namespace
} // namespace tovin::editor
