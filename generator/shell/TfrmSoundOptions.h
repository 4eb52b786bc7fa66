#pragma once

#include "SignalOptions.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace tovin {

// "Klangoptionen": the options that shape the sound, one group box per kind in a column above
// OK / Abbrechen / Hilfe. It only shows values and hands them back; the main window applies them
// when the user presses OK. Other groups join the column through addGroup().
class TfrmSoundOptions : public QDialog {
    Q_OBJECT
public:
    // The help page of the dialog (the Hilfe button and F1).
    static constexpr const char* kHelpPage = "klangoptionen.html";

    explicit TfrmSoundOptions(QWidget* parent = nullptr);

    // The clean-signal group: shows `options`; a ramp that is off keeps the length shown before
    // (5 ms at first), so switching it on again offers the last length.
    void showSignalOptions(const SignalOptions& options);
    SignalOptions signalOptions() const;

    // Adds a group (a group box, or a single check box) at the end of the column, above the buttons.
    void addGroup(QWidget* group);

    // The controls under their design names.
    QGroupBox* grpCleanSignals = nullptr;
    QCheckBox* chkRamp = nullptr;
    QLabel* lblRampMs = nullptr;
    QSpinBox* edtRampMs = nullptr;
    QCheckBox* chkExactLength = nullptr;
    QCheckBox* chkBandLimited = nullptr;
    QCheckBox* chkDither = nullptr;
    QDialogButtonBox* buttons = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void makeCleanSignalsGroup();
    void nameControls();

    QVBoxLayout* m_groups = nullptr;
    std::uint32_t m_seed = SignalOptions::kDefaultSeed; // kept as shown: the dialog offers no seed
};

} // namespace tovin
