/*
 * Lets the user edit a SignalOptions value in a modifiable copy held by the controls.
 * showSignalOptions() loads a value into the check boxes and the spin box, and signalOptions()
 * builds a new one from them, so nothing outside the dialog changes until that result is read and
 * used. The constructor builds the option group, then the buttons, and names them for screen
 * readers last. The seed has no control here; it is carried from the loaded value to the returned
 * one.
 */
#include "TfrmSoundOptions.h"

#include "Catalogue.h"
#include "HelpSystem.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tovin {

namespace {
constexpr int kUsualRampMs = 5; // offered while the ramp has never been on
} // namespace

TfrmSoundOptions::TfrmSoundOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSoundOptions"));
    setWindowTitle(catalogueText(TextId::SoundOptionsTitle));
    auto* column = new QVBoxLayout(this);
    // The dialog is as large as its texts need and no larger: nothing is ever clipped.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Option groups get a layout of their own above the buttons, so a group added later through
    // addGroup() still lands above them. It must exist before makeCleanSignalsGroup(), which ends
    // by calling addGroup().
    m_groups = new QVBoxLayout;
    column->addLayout(m_groups);

    makeCleanSignalsGroup();

    buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttons"));
    btnOK = buttons->addButton(catalogueText(TextId::OkButton), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(catalogueText(TextId::CancelButton), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = buttons->addButton(catalogueText(TextId::HelpButton), QDialogButtonBox::HelpRole);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    // Accept and reject only close the dialog with a result; neither stores nor resets the
    // options. After a cancel the controls still hold the edited values, until showSignalOptions()
    // loads others.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [] { help::showPage(QString::fromLatin1(kHelpPage)); });
    column->addWidget(buttons);

    // Must follow the creation of the group and the buttons, because it dereferences their
    // pointers.
    nameControls();
}

void TfrmSoundOptions::makeCleanSignalsGroup() {
    grpCleanSignals = new QGroupBox(catalogueText(TextId::CleanSignalsGroup), this);
    grpCleanSignals->setObjectName(QStringLiteral("grpCleanSignals"));
    auto* grid = new QGridLayout(grpCleanSignals);

    chkRamp = new QCheckBox(catalogueText(TextId::RampCheck), grpCleanSignals);
    chkRamp->setObjectName(QStringLiteral("chkRamp"));
    grid->addWidget(chkRamp, 0, 0, 1, 3);

    lblRampMs = new QLabel(catalogueText(TextId::RampLengthLabel), grpCleanSignals);
    lblRampMs->setObjectName(QStringLiteral("lblRampMs"));
    edtRampMs = new QSpinBox(grpCleanSignals);
    edtRampMs->setObjectName(QStringLiteral("edtRampMs"));
    edtRampMs->setRange(SignalOptions::kMinRampMs, SignalOptions::kMaxRampMs);
    edtRampMs->setSuffix(QStringLiteral(" ms"));
    edtRampMs->setValue(kUsualRampMs);
    lblRampMs->setBuddy(edtRampMs);
    // The length belongs to the ramp: indented below it, and usable only while the ramp is on.
    grid->setColumnMinimumWidth(0, 20);
    grid->addWidget(lblRampMs, 1, 1);
    grid->addWidget(edtRampMs, 1, 2);
    const auto followRamp = [this](bool on) {
        lblRampMs->setEnabled(on);
        edtRampMs->setEnabled(on);
    };
    connect(chkRamp, &QCheckBox::toggled, this, followRamp);
    // toggled fires only on a change, and a new check box is already unchecked, so the label and
    // length have to be disabled by hand once.
    followRamp(false);

    chkExactLength = new QCheckBox(catalogueText(TextId::ExactLengthCheck), grpCleanSignals);
    chkExactLength->setObjectName(QStringLiteral("chkExactLength"));
    grid->addWidget(chkExactLength, 2, 0, 1, 3);
    chkBandLimited = new QCheckBox(catalogueText(TextId::BandLimitedCheck), grpCleanSignals);
    chkBandLimited->setObjectName(QStringLiteral("chkBandLimited"));
    grid->addWidget(chkBandLimited, 3, 0, 1, 3);
    chkDither = new QCheckBox(catalogueText(TextId::DitherCheck), grpCleanSignals);
    chkDither->setObjectName(QStringLiteral("chkDither"));
    grid->addWidget(chkDither, 4, 0, 1, 3);

    addGroup(grpCleanSignals);
}

// What a screen reader says: the names, and what each option does.
void TfrmSoundOptions::nameControls() {
    grpCleanSignals->setAccessibleName(catalogueText(TextId::CleanSignalsGroup));
    chkRamp->setAccessibleName(QStringLiteral("Knackfreie Flanken"));
    chkRamp->setAccessibleDescription(
        QStringLiteral("Blendet jeden Ton mit einer Kosinus-Rampe ein und aus, auch beim Ausschalten, "
                       "damit kein Knacken zu hören ist"));
    edtRampMs->setAccessibleName(QStringLiteral("Länge der Rampe in Millisekunden"));
    // The numbers here are plain text: a change to the ramp limits or to kUsualRampMs does not
    // reach it.
    edtRampMs->setAccessibleDescription(QStringLiteral("1 bis 50 Millisekunden, üblich sind 5"));
    chkExactLength->setAccessibleName(QStringLiteral("Genaue Tonlänge"));
    chkExactLength->setAccessibleDescription(QStringLiteral(
        "Ein Ton von N Sekunden dauert genau N Sekunden, statt ganze Signalpuffer zu spielen"));
    chkBandLimited->setAccessibleName(QStringLiteral("Bandbegrenztes Rechteck und Dreieck"));
    chkBandLimited->setAccessibleDescription(
        QStringLiteral("Rechteck, Dreieck und Sägezahn ohne Obertöne über der halben Abtastrate, damit keine "
                       "fremden Töne mitklingen"));
    chkDither->setAccessibleName(QStringLiteral("Dither bei 8 und 16 bit"));
    chkDither->setAccessibleDescription(
        QStringLiteral("Fügt vor dem Runden auf 8 oder 16 bit ein Dreiecksrauschen von einer Stufe hinzu, "
                       "damit leise Töne keine Verzerrungen bekommen; ab 24 bit ohne Wirkung"));
    // The same text for the mouse; it has to be read after the description has been set.
    chkDither->setToolTip(chkDither->accessibleDescription());
    btnOK->setAccessibleName(QStringLiteral("OK"));
    btnOK->setAccessibleDescription(QStringLiteral("Übernimmt die Klangoptionen"));
    btnCancel->setAccessibleName(QStringLiteral("Abbrechen"));
    btnCancel->setAccessibleDescription(QStringLiteral("Schließt den Dialog, ohne etwas zu ändern"));
    btnHelp->setAccessibleName(QStringLiteral("Hilfe zu den Klangoptionen"));
}

// Setting chkRamp also enables or disables the length through its toggled signal, so no extra step
// is needed here.
void TfrmSoundOptions::showSignalOptions(const SignalOptions& options) {
    chkRamp->setChecked(options.rampMs > 0);
    // A ramp of 0 means off and is no length to show: the spin box keeps its earlier value, 5 in a
    // fresh dialog, ready for when the user ticks the box. Other values outside the spin box's
    // range are clamped by it.
    if (options.rampMs > 0)
        edtRampMs->setValue(options.rampMs);
    chkExactLength->setChecked(options.exactLength);
    chkBandLimited->setChecked(options.bandLimited);
    chkDither->setChecked(options.dither);
    m_seed = options.seed;
}

SignalOptions TfrmSoundOptions::signalOptions() const {
    SignalOptions options;
    // On and length are folded into one number: unticked with 5 in the box gives 0, ticked gives
    // 5.
    options.rampMs = chkRamp->isChecked() ? edtRampMs->value() : 0;
    options.exactLength = chkExactLength->isChecked();
    options.bandLimited = chkBandLimited->isChecked();
    options.dither = chkDither->isChecked();
    // Without a prior showSignalOptions() this is just the member's initial value.
    options.seed = m_seed;
    return options;
}

// The dialog becomes the group's parent and so deletes it; groups appear from top to bottom in the
// order they are added.
void TfrmSoundOptions::addGroup(QWidget* group) {
    group->setParent(this);
    m_groups->addWidget(group);
}

void TfrmSoundOptions::keyPressEvent(QKeyEvent* event) {
    // Keys other than F1 must reach QDialog, which handles Esc as reject and Enter as the default
    // button.
    if (!help::showPageOnF1(*event, kHelpPage))
        QDialog::keyPressEvent(event);
}

} // namespace tovin
