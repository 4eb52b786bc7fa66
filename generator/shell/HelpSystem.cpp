/*
 * Turns a context number or a page name into a local file URL beside the current help file, and
 * passes it to one shared step that opens it. The help file's path and the opener are kept for the
 * whole program, so setting either affects later calls.
 */
#include "HelpSystem.h"

#include "Catalogue.h"
#include "HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

namespace tovin::help {

namespace {
QString g_helpFile;
std::function<void(const QUrl&)> g_opener;
} // namespace

QString HelpFilePath() {
    const QString folder =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tovinator/help");
    // cleanPath resolves the "..": a program in /opt/tovin/bin gets
    // /opt/tovin/share/tovinator/help.
    return QDir::cleanPath(folder) + QLatin1Char('/') + catalogueText(TextId::HelpFileName);
}

void setApplicationHelpFile(const QString& path) {
    g_helpFile = path;
}

QString applicationHelpFile() {
    return g_helpFile.isEmpty() ? HelpFilePath() : g_helpFile;
}

QUrl contextUrl(int context) {
    const QString folder = QFileInfo(applicationHelpFile()).absolutePath();
    // With the help file in /opt/help, context 12 gives /opt/help/kontext-12.html; whether the
    // page exists is not checked.
    return QUrl::fromLocalFile(folder + QStringLiteral("/kontext-%1.html").arg(context));
}

namespace {
void open(const QUrl& url) {
    if (g_opener)
        g_opener(url);
    else
        HelpWindow::instance()->showPage(url);
}
} // namespace

void showContext(int context) {
    open(contextUrl(context));
}

QUrl pageUrl(const QString& fileName) {
    return QUrl::fromLocalFile(QFileInfo(applicationHelpFile()).absolutePath() + QLatin1Char('/') + fileName);
}

void showPage(const QString& fileName) {
    open(pageUrl(fileName));
}

bool showPageOnF1(const QKeyEvent& event, const char* fileName) {
    if (event.key() != Qt::Key_F1 || event.modifiers() != Qt::NoModifier)
        return false;
    showPage(QString::fromLatin1(fileName));
    return true;
}

void setOpener(std::function<void(const QUrl&)> opener) {
    g_opener = std::move(opener);
}

} // namespace tovin::help
