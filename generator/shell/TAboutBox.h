#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tovin {

// The About dialog: product name, version, OK and a help button. Shown without waiting; while it is
// open the main window is disabled, and closing it enables the main window again.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* mainWindow);

    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* AboutHelp = nullptr;

    void AboutHelpClick();

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_mainWindow;
};

} // namespace tovin
