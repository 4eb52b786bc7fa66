#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace tovin::editor {

// The application title, set at program start; message boxes carry it as their caption.
inline constexpr const char* kApplicationTitle = "Tovin Script Editor";

// Title bar with the close button only: dialogs are neither minimised nor maximised.
void setDialogFrame(QDialog* dialog);

// The standard modal message box with an OK button.
void showMessageBox(QWidget* parent, const QString& text);
// The application's error box, for conversion and file errors.
void showErrorBox(QWidget* parent, const QString& text);

enum class UnsavedChoice { Save, Discard, Cancel };
// Asked before the editor ends with a changed script.
UnsavedChoice askAboutUnsavedChanges(QWidget* parent);

} // namespace tovin::editor
