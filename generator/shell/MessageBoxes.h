#pragma once

#include <QString>

class QWidget;

namespace tovin {

// The platform's error box: a conversion or file error that ended an event handler.
void showErrorBox(QWidget* parent, const QString& text);
// The program's own messages: the standard modal box with OK, under the product's name.
void showMessageBox(QWidget* parent, const QString& text);

} // namespace tovin
