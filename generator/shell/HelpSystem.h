#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QKeyEvent;

namespace tovin {

// Help by context number. The help is a folder of German HTML pages shipped with the program:
// the file named by the catalogue is the start page, and each context has its own page beside it.
namespace help {

// The program folder's help file: <program folder>/../share/tovinator/help/<help file name>.
// The build tree copies the pages to the same place relative to bin/.
QString HelpFilePath();

// The application's help file; set from HelpFilePath() at creation and before help is shown.
void setApplicationHelpFile(const QString& path);
QString applicationHelpFile();

// The page of a context, beside the application's help file.
QUrl contextUrl(int context);

// Opens the page of a context in the program's help window (unless an opener is installed).
void showContext(int context);

// A page of its own beside the application's help file, by file name ("klangoptionen.html"), and
// opening it as a context's page is opened.
QUrl pageUrl(const QString& fileName);
void showPage(const QString& fileName);

// A dialog's F1 (without modifiers): opens its page and tells the dialog it took the key; any other
// key is the dialog's own.
bool showPageOnF1(const QKeyEvent& event, const char* fileName);

// Tests replace the opener so that no window opens. An empty function restores the default.
void setOpener(std::function<void(const QUrl&)> opener);

} // namespace help
} // namespace tovin
