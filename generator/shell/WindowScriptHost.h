#pragma once

#include "ScriptHost.h"

#include <QString>
#include <QTimer>

class QWidget;

namespace tovin {

class ScriptOutput;
class TfrmScript;

// The script player's host in the program: the main window's tone fields, the progress dialog
// frmScript and the application's event loop.
class WindowScriptHost : public ScriptHost {
public:
    WindowScriptHost(QWidget& mainWindow, ToneFields& fields, TfrmScript& dialog);

    ToneFields& toneFields() override;

    void setMainWindowEnabled(bool enabled) override;
    void repaintMainWindow() override;

    void showScriptDialog(const std::string& caption) override;
    void hideScriptDialog() override;
    bool scriptDialogVisible() const override;
    void setScriptLabel(const std::string& text) override;
    void lineShown(int line, const PlayerFieldSlots& fields) override;

    void showMessage(Message kind, const std::string& text) override;

    void processMessages() override;
    void waitForMessages() override;
    void sleepStep() override;

private:
    QWidget* messageOwner() const;

    QWidget& m_window;
    ToneFields& m_fields;
    TfrmScript& m_dialog;
    // Wakes the wait for a tone now and then, so it re-tests the running flag even if nothing
    // else arrives.
    QTimer m_wakeUp;
};

// Plays a script in the program's windows and returns when it has ended. The player switches
// through `output` directly, not through the window's guarded handler: a conversion error of a
// tone line must reach the player, which shows it and ends the run. `path` is the file's
// name as the user gave it; the file is opened by its bytes in the local encoding.
void runScriptInWindow(QWidget& mainWindow, ToneFields& fields, ScriptOutput& output, TfrmScript& dialog,
                       const QString& path);

} // namespace tovin
