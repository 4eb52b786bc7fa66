#include "WindowReadouts.h"

#include "ClockText.h"
#include "FieldReadouts.h"
#include "TfrmGeneratorUi.h"

#include <QGroupBox>
#include <QLabel>

namespace tovin {

namespace {

// The rows of the signal group below the level: the positive-offset box's, and the readouts' own.
constexpr int kReadoutRowY = 246;
constexpr int kOffsetRowY = 227;

// The name a screen reader speaks carries the value: "Spitzenpegel: -20,0 dBFS".
constexpr const char* NameProperty = "readoutName";

QLabel* readout(QWidget* parent, const char* objectName, const QString& name, int x, int y) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(objectName));
    l->setProperty(NameProperty, name);
    l->move(x, y);
    l->hide();
    return l;
}

void setReadout(QLabel* label, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (shown.isEmpty()) {
        label->hide();
        label->clear();
        return;
    }
    if (label->text() != shown) {
        label->setText(shown);
        // Measured in the style it is shown with, also before it was first shown.
        label->ensurePolished();
        label->adjustSize();
    }
    label->setAccessibleName(label->property(NameProperty).toString() + QStringLiteral(": ") + shown);
    label->show();
}

} // namespace

WindowReadouts::WindowReadouts(TfrmGeneratorUi& ui) {
    // Below the positive-offset box, across the signal group: the level as the samples have it, then
    // in the meter's unit.
    lblPeak = readout(ui.GroupBox4, "lblPeak", QStringLiteral("Spitzenpegel"), 11, kReadoutRowY);
    lblRms = readout(ui.GroupBox4, "lblRms", QStringLiteral("Effektivwert"), 82, kReadoutRowY);
    lblMeter = readout(ui.GroupBox4, "lblMeter", QStringLiteral("Kalibrierter Pegel"), 174, kReadoutRowY);
    // After the unit of the constant frequency; under each sweep end.
    lblConstantNote = readout(ui.Constant, "lblConstantNote", QStringLiteral("Note der Frequenz"), 160, 28);
    lblStartNote = readout(ui.Sweep, "lblStartNote", QStringLiteral("Note der Startfrequenz"), 13, 45);
    lblEndNote = readout(ui.Sweep, "lblEndNote", QStringLiteral("Note der Endfrequenz"), 126, 45);
    QFont page = lblConstantNote->font();
    page.setPixelSize(12);
    lblConstantNote->setFont(page);
    // Under the lamp of the ON/OFF switch, centred on it.
    lblTimeLeft = readout(ui.clientArea, "lblTimeLeft", QStringLiteral("Restzeit des Tons"), 511, 64);
    lblTimeLeft->setFixedWidth(120);
    lblTimeLeft->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void WindowReadouts::show(const FieldReadouts& r) {
    setReadout(lblPeak, r.peak);
    setReadout(lblRms, r.rms);
    setReadout(lblMeter, r.meter);
    // RMS follows the peak; the meter's value ends at the group's right edge beside the
    // positive-offset box, where even the longest of them has room.
    constexpr int kGap = 10;
    lblRms->move(lblPeak->geometry().right() + 1 + kGap, lblPeak->y());
    lblMeter->move(lblMeter->parentWidget()->width() - 6 - lblMeter->width(), kOffsetRowY);
    setReadout(lblConstantNote, r.constantNote);
    setReadout(lblStartNote, r.startNote);
    setReadout(lblEndNote, r.endNote);
}

void WindowReadouts::showTimeLeft(const std::optional<double>& seconds) {
    setReadout(lblTimeLeft, seconds ? "noch " + countdownText(*seconds) : std::string());
}

} // namespace tovin
