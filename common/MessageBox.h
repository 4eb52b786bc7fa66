#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

namespace tovin {

// Both programs' modal message box: `text` under `title` with `buttons` over `parent`. `dress`
// gives the box the program's frame and name before it shows; a default button other than
// NoButton is set. Returns the button pressed (QMessageBox::exec).
int runMessageBox(QWidget* parent, const QString& title, QMessageBox::Icon icon, const QString& text,
                  QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                  const std::function<void(QMessageBox&)>& dress);

} // namespace tovin
