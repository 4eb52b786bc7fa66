#pragma once

#include "Calibration.h"

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tovin {

// What the calibration dialog needs of the window: the reference tone played on the chosen device,
// the sample rate it must fit, the highest level the device's present ceiling allows for it, and
// where the result goes.
class ReferenceTone {
public:
    virtual ~ReferenceTone() = default;
    // A sine of `level` at `frequency` (a field text), looping, until stopped; the fields the tone
    // takes are given back when it stops.
    virtual void playReference(const std::string& frequency, int level) = 0;
    virtual void stopReference() = 0;
    virtual bool referencePlaying() const = 0;
    virtual std::int32_t referenceSampleRate() const = 0;
    virtual int highestReferenceLevel() const = 0;
    // OK with a calibration, or "Kalibrierung löschen" with none.
    virtual void calibrationChosen(const std::optional<Calibration>& calibration) = 0;
};

// "Pegel kalibrieren": the user plays a reference tone, measures it and types what the meter shows
// (dB SPL, or volts RMS at the output), and may set a ceiling. Applies to the device chosen in the
// main window; the checks of the fields are checkCalibration's.
class TfrmCalibration : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kHelpPage = "pegel-und-noten.html";

    TfrmCalibration(ReferenceTone& tone, QWidget* parent = nullptr);

    // Opens the dialog (window-modal, no nested loop) for the device `device` as the list names it,
    // with its calibration or the usual start values.
    void showFor(const QString& device, const QString& deviceText, const Calibration* calibration);

    QLabel* lblIntro = nullptr;
    QLineEdit* edtFrequency = nullptr;
    QSpinBox* edtLevel = nullptr;
    QLabel* lblLevelDbfs = nullptr;
    QPushButton* btnReference = nullptr;
    QLineEdit* edtReading = nullptr;
    QComboBox* cboUnit = nullptr;
    QLineEdit* edtCeiling = nullptr;
    QLabel* lblCeilingUnit = nullptr;
    QLabel* lblReadingUnit = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnHelp = nullptr;

    // OK: the fields' calibration is taken, or the first wrong field is marked and keeps the focus.
    void accept() override;
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showLevel();
    void unitChosen();
    void referenceClicked();
    void nameControls();

    ReferenceTone& m_tone;
};

} // namespace tovin
