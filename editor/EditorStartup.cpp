#include "EditorStartup.h"

#include "DesktopIds.h"
#include "EditorDialogs.h"
#include "SessionEnd.h"
#include "TMainForm.h"
#include "ToolkitTranslations.h"

#include <QApplication>

namespace tovin::editor {

std::string editorUsage() {
    return "Aufruf: pandrel [SKRIPT.tns]\n"
           "Der Skripteditor des Tovin Generator: bearbeitet ein Tonskript, eine Registerkarte je Zeile.\n"
           "\n"
           "  SKRIPT.tns     öffnet das Skript beim Start; ein Name mit Leerzeichen darf ohne\n"
           "                 Anführungszeichen stehen\n"
           "  -h, --help     zeigt diesen Text\n"
           "  --version      zeigt die Version\n"
           "  --             beendet die Optionen: ein SKRIPT, dessen Name mit \"-\" beginnt, folgt\n";
}

std::string editorVersion() {
    return std::string(kApplicationTitle) + " " + TOVIN_VERSION + "\n";
}

std::optional<int> answerWithoutWindow(const std::vector<std::string>& args, std::ostream& out,
                                       std::ostream& err) {
    const std::string first = args.empty() ? std::string() : args.front();
    if (first == "--help" || first == "-h") {
        out << editorUsage();
        return 0;
    }
    if (first == "--version") {
        out << editorVersion();
        return 0;
    }
    if (first.size() > 1 && first.front() == '-' && first != "--") {
        err << "pandrel: Unbekannte Option " << first << "\n" << editorUsage();
        return 2;
    }
    return std::nullopt;
}

QStringList scriptArguments(QStringList arguments) {
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("--"))
        arguments.removeFirst();
    return arguments;
}

int runEditor(QApplication& app, const QStringList& arguments) {
    // 1. The application title. Not the display name: Qt would append that to every window title.
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    // A Wayland compositor finds the desktop entry, and so the icon, by this name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(tovin::kEditorDesktopId));
    installToolkitTranslations();
    // 2. The window.
    TMainForm mainForm;
    mainForm.show();
    // The end of the session, SIGTERM and SIGHUP close the window as Exit does: a changed script
    // is not lost without a question.
    closeAtSessionEnd(mainForm);
    // 3, 4. A script named on the command line.
    mainForm.loadCommandLineScript(scriptArguments(arguments));
    // 5. The message loop.
    return app.exec();
}

} // namespace tovin::editor
