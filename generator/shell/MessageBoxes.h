#pragma once

#include <QString>

class QWidget;

namespace tovin {

// Both are modal boxes with OK, titled with the application's title, over `parent`, which gets the
// keyboard back when the box closes.
// The platform's error box: a conversion or file error that ended an event handler.
void showErrorBox(QWidget* parent, const QString& text);
// The program's own messages.
void showMessageBox(QWidget* parent, const QString& text);

} // namespace tovin
