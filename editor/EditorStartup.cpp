#include "EditorStartup.h"

#include "DesktopIds.h"
#include "EditorDialogs.h"
#include "SessionEnd.h"
#include "TMainForm.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tovin::editor {

bool installQtGermanTranslations(QApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator);
}

int runEditor(QApplication& app, const QStringList& arguments) {
    // 1. The application title. Not the display name: Qt would append that to every window title.
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    // A Wayland compositor finds the desktop entry, and so the icon, by this name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(tovin::kEditorDesktopId));
    installQtGermanTranslations(app);
    // 2. The window.
    TMainForm mainForm;
    mainForm.show();
    // The end of the session, SIGTERM and SIGHUP close the window as Exit does: a changed script
    // is not lost without a question.
    closeAtSessionEnd(mainForm);
    // 3, 4. A script named on the command line.
    mainForm.loadCommandLineScript(arguments);
    // 5. The message loop.
    return app.exec();
}

} // namespace tovin::editor
