/*
 * Sends the editor's message boxes through runBox(), which adds the application title, a fixed
 * object name and the dialog frame before the shared runMessageBox() shows them. Each call blocks
 * until the box is answered; only the question about unsaved changes uses the answer.
 */
#include "EditorDialogs.h"

#include "MessageBox.h"

namespace tovin::editor {

namespace {

int runBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton defaultButton) {
    return runMessageBox(parent, QString::fromLatin1(kApplicationTitle), icon, text, buttons, defaultButton,
                         [](QMessageBox& box) {
                             box.setObjectName(QStringLiteral("MessageBox"));
                             setDialogFrame(&box);
                         });
}

} // namespace

// Replaces the dialog's whole set of window flags. Call it before the dialog is shown, since
// setWindowFlags() hides a visible window.
void setDialogFrame(QDialog* dialog) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void showMessageBox(QWidget* parent, const QString& text) {
    runBox(parent, QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok);
}

void showErrorBox(QWidget* parent, const QString& text) {
    runBox(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

UnsavedChoice askAboutUnsavedChanges(QWidget* parent) {
    const int answer =
        runBox(parent, QMessageBox::Question,
               QStringLiteral("Das Skript wurde geändert.\nSollen die Änderungen gespeichert werden?"),
               QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return UnsavedChoice::Save;
    if (answer == QMessageBox::Discard)
        return UnsavedChoice::Discard;
    // Escape and the title bar's close button also end up here, because QMessageBox reports them
    // as Cancel; dismissing the box never discards the script.
    return UnsavedChoice::Cancel;
}

} // namespace tovin::editor
