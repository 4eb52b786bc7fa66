#include "MessageBoxes.h"

#include "MessageBox.h"
#include "WindowFrame.h"

#include <QRegularExpression>

namespace tovin {

namespace {
void runBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    runMessageBox(parent, applicationTitle(), icon, text, QMessageBox::Ok, QMessageBox::NoButton,
                  [](QMessageBox& box) { setFrameButtons(&box, FrameButtons::Close); });
    // The box took the keyboard: its owner gets it back, whatever the window manager activates
    // next (the script dialog must not end up under the disabled main window).
    if (parent && parent->isVisible()) {
        parent->window()->raise();
        parent->window()->activateWindow();
    }
}
} // namespace

void showErrorBox(QWidget* parent, const QString& text) {
    runBox(parent, QMessageBox::Critical, text);
}

void showMessageBox(QWidget* parent, const QString& text) {
    // A lone carriage return is the message's line break (the sound-card error uses one); Qt's
    // labels only break at line feeds.
    QString shown = text;
    shown.replace(QRegularExpression(QStringLiteral("\r(?!\n)")), QStringLiteral("\n"));
    runBox(parent, QMessageBox::NoIcon, shown);
}

} // namespace tovin
