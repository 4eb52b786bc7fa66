// The names screen readers read for the main window's controls.
#include "TfrmGeneratorUi.h"
#include "UpDown.h"
#include "WaveFormList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace tovin {

namespace {
// The label's text as shown, without the blanks some labels carry for spacing.
QString shown(const QLabel* label) {
    return label->text().trimmed();
}

// A field, its label and its spin buttons, all named after the label.
void nameField(QWidget* field, QLabel* label, const QString& name, UpDown* upDown = nullptr) {
    if (label)
        label->setBuddy(field);
    field->setAccessibleName(name);
    if (upDown)
        upDown->setFieldName(name);
}
} // namespace

void TfrmGeneratorUi::nameControls() {
    nameField(fEdit, Label3, shown(Label3), UpDown2);
    // "Start" and "Ende" on the sweep page say little without the page: the names say which.
    nameField(fInit, Label8, QStringLiteral("Startfrequenz"), UpDown6);
    nameField(fFinal, Label13, QStringLiteral("Endfrequenz"), UpDown7);
    nameField(WaveForm, lblWave, shown(lblWave));
    nameField(Amplitude, Label2, shown(Label2), UpDown1);
    nameField(Duration, Label16, shown(Label16) + QStringLiteral(" in Sekunden"), UpDown5);
    nameField(Pulses, Label5, QStringLiteral("Pulse pro Sekunde"), PulsesUpDown);
    nameField(DutyCycle, Label7, shown(Label7) + QStringLiteral(" in Prozent"), DutyCycleUpDown);
    // The pulse switch has no text of its own: its group's title is what it switches.
    PulsedOn->setAccessibleName(GroupBox3->title().trimmed());
    nameField(WaveDevice, Label11, shown(Label11));
    nameField(FSList, lblBandwidth, shown(lblBandwidth));
    nameField(cboSoundQuality, Label12, shown(Label12));
    nameField(BufferSizeEdit, Label15, shown(Label15));
    nameField(Buffers, Label17, shown(Label17));
    SignalType->setAccessibleName(QStringLiteral("Signalart"));
    Button1->setAccessibleName(QStringLiteral("Hilfe zu den Einstellungen"));
    OnButton->setAccessibleName(QStringLiteral("Ein/Aus"));
    // The memory buttons are read by their texts, which follow their presets' names.
    QLineEdit* nameBoxes[] = {Mem1Edit, Mem2Edit, Mem3Edit, Mem4Edit};
    for (int i = 0; i < 4; ++i)
        nameBoxes[i]->setAccessibleName(QStringLiteral("Name von Speicher %1").arg(i + 1));
}

} // namespace tovin
