#pragma once

#include "ScriptTime.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <optional>

class QLabel;
class QPushButton;

namespace tovin {

class GeneratorCore;

// The script player's progress dialog: the current line, Next and Cancel. It has a title bar but
// cannot be closed from its frame; hiding it ends a running script and enables the main window.
class TfrmScript : public QDialog {
    Q_OBJECT
public:
    TfrmScript(QWidget* mainWindow, GeneratorCore& output);

    QLabel* Label1 = nullptr;
    // Below the line: the time done and left of the script ("0:42 von 3:00, noch 2:18").
    QLabel* lblTime = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Next = nullptr;

    void NextClick();
    void CancelClick();

    // A run begins with the script's length (none: it has no end), a line's label is shown (it plays
    // `seconds`), the run has ended.
    void startClock(std::optional<double> total);
    void lineShown(double seconds);
    void stopClock();

    // Esc and any other request to close act as Cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showTime();

    QWidget* m_mainWindow;
    GeneratorCore& m_output;
    std::optional<ScriptClock> m_clock;
    QElapsedTimer m_elapsed;
    QTimer m_tick;
};

} // namespace tovin
