#pragma once

#include <QDialog>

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
    QPushButton* Cancel = nullptr;
    QPushButton* Next = nullptr;

    void NextClick();
    void CancelClick();

    // Esc and any other request to close act as Cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_mainWindow;
    GeneratorCore& m_output;
};

} // namespace tovin
