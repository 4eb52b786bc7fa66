/*
 * Builds a small form around one number field and hands its value back to the caller. The caller
 * passes a pitch in through showPitch, which returns while the dialog is still open, and reads
 * pitch() once the dialog has been accepted. Nothing here stores or applies the value.
 */
#include "TfrmConcertPitch.h"

#include "Catalogue.h"
#include "HelpSystem.h"
#include "NoteNames.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace tovin {

namespace {
constexpr const char* kHelpPage = "pegel-und-noten.html";
}

TfrmConcertPitch::TfrmConcertPitch(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmConcertPitch"));
    setWindowTitle(catalogueText(TextId::ConcertPitchTitle));
    auto* grid = new QGridLayout(this);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    lblPitch = new QLabel(QStringLiteral("&Kammerton A4:"), this);
    lblPitch->setObjectName(QStringLiteral("lblPitch"));
    edtPitch = new QDoubleSpinBox(this);
    edtPitch->setObjectName(QStringLiteral("edtPitch"));
    // Fixes the decimal comma whatever the system's locale: 442.5 is shown as 442,5.
    edtPitch->setLocale(QLocale(QLocale::German, QLocale::Germany));
    edtPitch->setRange(ConcertPitch::kLowest, ConcertPitch::kHighest);
    edtPitch->setDecimals(1);
    edtPitch->setSingleStep(1.0);
    edtPitch->setSuffix(QStringLiteral(" Hz"));
    setWindowModality(Qt::WindowModal);
    // The buddy makes the label's mnemonic, Alt+K, move the focus to the field.
    lblPitch->setBuddy(edtPitch);
    btnStandard = new QPushButton(QStringLiteral("&Standard (440 Hz)"), this);
    btnStandard->setObjectName(QStringLiteral("btnStandard"));
    // Buttons in a QDialog are auto-default unless told otherwise; without this, Enter would press
    // this button while it has the focus, instead of OK.
    btnStandard->setAutoDefault(false);
    // Changes only the field; the dialog stays open and can still be cancelled.
    connect(btnStandard, &QPushButton::clicked, this,
            [this] { edtPitch->setValue(ConcertPitch::kStandard); });
    grid->addWidget(lblPitch, 0, 0);
    grid->addWidget(edtPitch, 0, 1);
    grid->addWidget(btnStandard, 0, 2);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(catalogueText(TextId::OkButton), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(catalogueText(TextId::CancelButton), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    QPushButton* help = buttons->addButton(catalogueText(TextId::HelpButton), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("btnHelp"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [] { help::showPage(QString::fromLatin1(kHelpPage)); });
    grid->addWidget(buttons, 1, 0, 1, 3);

    edtPitch->setAccessibleName(QStringLiteral("Kammerton A4 in Hertz"));
    edtPitch->setAccessibleDescription(
        QStringLiteral("Die Frequenz des A4, von der die Notennamen ausgehen: 415 bis 466 Hz, üblich 440"));
    btnStandard->setAccessibleName(QStringLiteral("Kammerton 440 Hz"));
    btnOK->setAccessibleName(QStringLiteral("OK"));
    btnCancel->setAccessibleName(QStringLiteral("Abbrechen"));
    help->setAccessibleName(QStringLiteral("Hilfe zum Kammerton"));
}

// The field clamps the value to its range and rounds it to one decimal, so 442.26 becomes 442.3.
void TfrmConcertPitch::showPitch(double pitch) {
    edtPitch->setValue(pitch);
    edtPitch->setFocus();
    open();
}

// Cancelling does not restore the field, so this value counts only after an accept.
double TfrmConcertPitch::pitch() const {
    return edtPitch->value();
}

// Keys not taken as help must reach QDialog, which handles Escape and Enter.
void TfrmConcertPitch::keyPressEvent(QKeyEvent* event) {
    if (!help::showPageOnF1(*event, kHelpPage))
        QDialog::keyPressEvent(event);
}

} // namespace tovin
