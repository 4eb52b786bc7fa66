#include "WindowScriptHost.h"

#include "MessageBoxes.h"
#include "ScriptLines.h"
#include "ScriptOutput.h"
#include "ScriptPlayer.h"
#include "ScriptSource.h"
#include "ScriptTime.h"
#include "TfrmScript.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QThread>
#include <QWidget>

#include <filesystem>
#include <fstream>

namespace tovin {

WindowScriptHost::WindowScriptHost(QWidget& mainWindow, ToneFields& fields, TfrmScript& dialog)
    : m_window(mainWindow), m_fields(fields), m_dialog(dialog) {
    m_wakeUp.setInterval(100);
}

ToneFields& WindowScriptHost::toneFields() {
    return m_fields;
}

void WindowScriptHost::setMainWindowEnabled(bool enabled) {
    m_window.setEnabled(enabled);
}

void WindowScriptHost::repaintMainWindow() {
    m_window.repaint();
}

void WindowScriptHost::showScriptDialog(const std::string& caption) {
    m_dialog.setWindowTitle(QString::fromLocal8Bit(caption));
    m_dialog.show();
    m_dialog.raise();
    m_dialog.activateWindow();
}

void WindowScriptHost::hideScriptDialog() {
    m_dialog.hide();
}

bool WindowScriptHost::scriptDialogVisible() const {
    return m_dialog.isVisible();
}

void WindowScriptHost::lineShown(int, const PlayerFieldSlots& fields) {
    m_dialog.lineShown(lineSeconds(fields).value_or(0.0));
}

void WindowScriptHost::setScriptLabel(const std::string& text) {
    // The keyword part comes from the script file.
    m_dialog.Label1->setText(QString::fromLocal8Bit(text));
}

QWidget* WindowScriptHost::messageOwner() const {
    // The box belongs to the dialog the user is working with, so it comes back above the main window.
    return m_dialog.isVisible() ? static_cast<QWidget*>(&m_dialog) : &m_window;
}

void WindowScriptHost::showMessage(Message kind, const std::string& text) {
    if (kind == Message::Error)
        showErrorBox(messageOwner(), QString::fromLocal8Bit(text));
    else
        showMessageBox(messageOwner(), QString::fromUtf8(text));
}

void WindowScriptHost::processMessages() {
    QCoreApplication::processEvents();
}

void WindowScriptHost::waitForMessages() {
    // Sleeps until something arrives: the output's buffer requests and notifications are posted
    // events or socket notifications, Next and Cancel are input events; each of them wakes it.
    if (!m_wakeUp.isActive())
        m_wakeUp.start();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void WindowScriptHost::sleepStep() {
    QThread::msleep(100);
}

void runScriptInWindow(QWidget& mainWindow, ToneFields& fields, ScriptOutput& output, TfrmScript& dialog,
                       const QString& path) {
    WindowScriptHost host(mainWindow, fields, dialog);
    const std::string file = QFile::encodeName(path).toStdString();
    // The same total as the command line's progress; a script that repeats has none in the window,
    // where it plays until it is cancelled. Read ahead only from a regular file: a FIFO would wait
    // here, and give the player nothing after.
    std::optional<double> total;
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        std::ifstream script(file, std::ios::binary);
        if (script)
            total = scriptSeconds(script, 0);
    }
    dialog.startClock(total);
    try {
        ScriptPlayer(host, output).Runscript(file);
    } catch (...) {
        dialog.stopClock();
        throw;
    }
    dialog.stopClock();
}

} // namespace tovin
