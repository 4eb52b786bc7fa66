#pragma once

#include <QStringList>

class QApplication;

namespace tovin::editor {

// Qt's own German texts for the standard dialogs and buttons; false when they are not installed.
bool installQtGermanTranslations(QApplication& app);

// Program start: the application title, the window, a script named by the arguments (without the
// program name), then the message loop until the window closes.
int runEditor(QApplication& app, const QStringList& arguments);

} // namespace tovin::editor
