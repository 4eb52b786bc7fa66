#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace tovin {

// "Kammerton": the frequency of A4 that the note names are counted from, 415 to 466 Hz.
class TfrmConcertPitch : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConcertPitch(QWidget* parent = nullptr);

    // Opens it (window-modal, no nested loop) showing `pitch`.
    void showPitch(double pitch);
    double pitch() const;

    QLabel* lblPitch = nullptr;
    QDoubleSpinBox* edtPitch = nullptr;
    QPushButton* btnStandard = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tovin
