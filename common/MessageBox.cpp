/*
 * Builds the box on the stack and blocks in exec() until it is answered; `dress` runs last, so it
 * can still change what was set before.
 */
#include "MessageBox.h"

namespace tovin {

int runMessageBox(QWidget* parent, const QString& title, QMessageBox::Icon icon, const QString& text,
                  QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                  const std::function<void(QMessageBox&)>& dress) {
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (dress)
        dress(box);
    return box.exec();
}

} // namespace tovin
