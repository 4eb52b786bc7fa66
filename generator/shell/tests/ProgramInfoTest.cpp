// The program's starts that need no window, run as the real program without a display.
#include "ProgramInfo.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovin::testing {
namespace {

// Starts the real program as a child process with the display variables taken out of its
// environment, and checks what it prints and how it ends. runWithoutDisplay gathers exit status,
// crash flag and both output streams into a ProgramRun, which the tests compare with
// programUsage() and with fixed texts. The last test starts no process: it puts sets of variables
// straight to canShowWindows(). TOVINATOR_PROGRAM, the path of the child, must be defined as a
// string literal for this code to compile.
struct ProgramRun {
    int status = -1;
    bool crashed = false;
    std::string out;
    std::string err;
};

// Runs the program with no display of any kind in its environment.
// With `offscreen`, Qt's offscreen platform is there: a window could open, and must not.
ProgramRun runWithoutDisplay(const QStringList& args, bool offscreen = false) {
    // QCoreApplication keeps referring to argc and argv as long as it lives, so they must outlast
    // this call; hence the statics. The application is made on the first run and stays until the
    // process ends.
    static int argc = 1;
    static char name[] = "program_info_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    // The child inherits the whole environment but for these three variables. QT_QPA_PLATFORM has
    // to go as well: a value set in the calling shell would otherwise decide which platform the
    // child gets.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(variable));
    if (offscreen)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TOVINATOR_PROGRAM), args);
    ProgramRun run;
    // False after 30 s, and also when the program could not be started. The wait after kill() lets
    // the process really end, so that its exit status and output can be read below.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

TEST(ProgramInfo, HelpAndVersionPrintWithoutADisplayAndSucceed) {
    for (const char* option : {"--help", "-h"}) {
        const ProgramRun run = runWithoutDisplay({QString::fromLatin1(option)});
        EXPECT_FALSE(run.crashed) << option;
        EXPECT_EQ(run.status, 0) << option << run.err;
        // Compared byte for byte with the text this process gets from programUsage(), so one extra
        // newline in the child's output fails.
        EXPECT_EQ(run.out, programUsage()) << option;
        EXPECT_TRUE(run.err.empty()) << option << run.err;
    }
    // The usage names every form of the command line.
    for (const char* form :
         {"tovinator [DATEI]", "SKRIPT.tns", "PRESETS.tnp", "--play", "--render", "--version"})
        EXPECT_NE(programUsage().find(form), std::string::npos) << form;

    const ProgramRun version = runWithoutDisplay({QStringLiteral("--version")});
    EXPECT_FALSE(version.crashed);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Tovin Generator 3.4\n");

    // The renderer's own help needs no display either.
    const ProgramRun render = runWithoutDisplay({QStringLiteral("--render"), QStringLiteral("--help")});
    // Just one piece of the long help is looked for, so its other wording may change freely.
    EXPECT_EQ(render.status, 0);
    EXPECT_NE(render.out.find("--render AUSGABE.wav"), std::string::npos);
    const ProgramRun play = runWithoutDisplay({QStringLiteral("--play"), QStringLiteral("--help")});
    EXPECT_EQ(play.status, 0);
    EXPECT_NE(play.out.find("--play SKRIPT.tns"), std::string::npos);
    EXPECT_NE(play.out.find("--device NAME"), std::string::npos);
}

// A wrong option opens no window, with or without a display: status 2, the usage on standard
// error and nothing on standard output.
TEST(ProgramInfo, UnknownOptionsExitTwoWithTheUsageAndNoWindow) {
    // Both texts are searched for as substrings of standard error, so a row may hold the full
    // usage or only its opening words.
    const struct {
        QStringList args;
        std::string usage;
        std::string error;
    } cases[] = {
        {{"--bogus"}, programUsage(), "tovinator: Unbekannte Option --bogus\n"},
        {{"-x", "a.tns"}, programUsage(), "tovinator: Unbekannte Option -x\n"},
        {{"--render", "--bogus", "out.wav", "a.tns"},
         "Aufruf: tovinator --render",
         "Unbekannte Option --bogus"},
        {{"--play", "a.tns", "--bogus"}, "Aufruf: tovinator --play", "Unbekannte Option --bogus"},
        {{"--play"}, "Aufruf: tovinator --play", "Skript fehlt"},
    };
    // Five command lines in two environments make ten starts. In the offscreen round a window
    // could really open; the program would then stay in its event loop until the 30 s limit
    // instead of returning 2.
    for (const bool offscreen : {false, true}) {
        for (const auto& c : cases) {
            const ProgramRun run = runWithoutDisplay(c.args, offscreen);
            EXPECT_FALSE(run.crashed);
            EXPECT_EQ(run.status, 2) << c.error;
            EXPECT_EQ(run.out, "") << c.error;
            // Position 0: standard error must begin with the program's name, with no toolkit
            // message before it.
            EXPECT_EQ(run.err.find("tovinator: "), 0u) << run.err;
            EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.usage), std::string::npos) << run.err;
        }
    }
}

TEST(ProgramInfo, WithoutADisplayTheWindowStartsSayWhyInOneLineAndFail) {
    // No argument and a script path are both window starts. For the path too, the line must speak
    // of the graphical session and not of the file.
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("/nowhere/script.tns")}}) {
        const ProgramRun run = runWithoutDisplay(args);
        EXPECT_FALSE(run.crashed) << run.err; // not the toolkit's abort
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.empty());
        ASSERT_FALSE(run.err.empty());
        // The first newline must be the last character: in a text of 80 characters, find() has to
        // give 79. The ASSERT above keeps size() - 1 from wrapping round on an empty text.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err; // one line
        EXPECT_NE(run.err.find("grafische Sitzung"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("tovinator --play und tovinator --render nicht"), std::string::npos)
            << run.err;
    }
}

TEST(ProgramInfo, WhichEnvironmentsCanShowWindows) {
    struct Case {
        DisplayEnvironment env;
        bool canShow;
    };
    // A row holds DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM. A named platform needs its own
    // display: "xcb" alone is false, with ":1" it is true. "offscreen" and "vnc" need none, and
    // the options after the colon must not hide the name "vnc". "wayland;xcb" is a list of
    // choices, false here because neither has a display.
    const std::vector<Case> cases = {
        {{"", "", ""}, false},
        {{":0", "", ""}, true},
        {{"", "wayland-0", ""}, true},
        {{"", "", "offscreen"}, true},
        {{"", "", "xcb"}, false},
        {{":1", "", "xcb"}, true},
        {{"", "", "wayland;xcb"}, false},
        {{"", "", "wayland-egl"}, false},
        {{"", "", "vnc:size=800x600"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.env.canShowWindows(), c.canShow)
            << "DISPLAY=" << c.env.display << " WAYLAND_DISPLAY=" << c.env.waylandDisplay
            << " QT_QPA_PLATFORM=" << c.env.qpaPlatform;
}

} // namespace
} // namespace tovin::testing
