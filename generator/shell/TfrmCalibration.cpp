/*
 * Runs the dialog that ties a sound card's output level to what a measuring instrument shows.
 * showFor() fills the fields from a stored calibration or from defaults and opens the dialog; the
 * user plays the reference tone and types the reading. accept() has checkCalibration() judge the
 * texts, then either marks the field at fault or hands the result to m_tone, which also plays and
 * stops the tone. Closing passes through done(), so the tone does not outlast the dialog.
 */
#include "TfrmCalibration.h"

#include "Catalogue.h"
#include "FieldMark.h"
#include "HelpSystem.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace tovin {

namespace {

// The buddy makes the letter after & in the text move the focus to that field, so the field has to
// exist before its label is made.
QLabel* label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// Returns the widget with its own type, so that it can be created, named and stored in one
// expression.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Six significant digits with a German comma: 94.5 gives "94,5", 12345.67 gives "12345,7".
// QString::number() writes a point whatever the locale, so replacing the point is enough.
QString decimalText(double v) {
    QString text = QString::number(v, 'g', 6);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

TfrmCalibration::TfrmCalibration(ReferenceTone& tone, QWidget* parent) : QDialog(parent), m_tone(tone) {
    setObjectName(QStringLiteral("frmCalibration"));
    setWindowTitle(catalogueText(TextId::CalibrateTitle));
    setWindowModality(Qt::WindowModal);
    auto* grid = new QGridLayout(this);
    // The dialog keeps to the size its layout asks for, and the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    lblIntro = named(new QLabel(this), "lblIntro");
    grid->addWidget(lblIntro, 0, 0, 1, 3);

    edtFrequency = named(new QLineEdit(this), "edtFrequency");
    grid->addWidget(label(QStringLiteral("&Frequenz des Referenztons:"), edtFrequency, this), 1, 0);
    grid->addWidget(edtFrequency, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Hz (Sinus)"), this), 1, 2);

    edtLevel = named(new QSpinBox(this), "edtLevel");
    // Only the starting range: showFor() sets the maximum to what m_tone allows.
    edtLevel->setRange(0, 100);
    grid->addWidget(label(QStringLiteral("&Pegel des Referenztons:"), edtLevel, this), 2, 0);
    grid->addWidget(edtLevel, 2, 1);
    lblLevelDbfs = named(new QLabel(this), "lblLevelDbfs");
    grid->addWidget(lblLevelDbfs, 2, 2);
    connect(edtLevel, &QSpinBox::valueChanged, this, [this] { showLevel(); });

    btnReference = named(new QPushButton(QStringLiteral("&Referenzton abspielen"), this), "btnReference");
    // Push buttons in a dialog are auto-default: without this, Enter with the focus here would
    // start the tone instead of pressing OK.
    btnReference->setAutoDefault(false);
    connect(btnReference, &QPushButton::clicked, this, [this] { referenceClicked(); });
    grid->addWidget(btnReference, 3, 1, 1, 2);

    cboUnit = named(new QComboBox(this), "cboUnit");
    cboUnit->addItem(QStringLiteral("dB SPL"));
    cboUnit->addItem(QStringLiteral("V (RMS am Ausgang)"));
    // Connected after the entries are added: the first addItem() moves the index from -1 to 0, and
    // unitChosen() would then write to unit labels that are created only further down. The
    // constructor calls it once at its end instead. The entries must stay in the order of
    // MeterUnit, as the index is cast to it and back.
    connect(cboUnit, &QComboBox::currentIndexChanged, this, [this] { unitChosen(); });
    grid->addWidget(label(QStringLiteral("&Einheit des Messgeräts:"), cboUnit, this), 4, 0);
    grid->addWidget(cboUnit, 4, 1, 1, 2);

    edtReading = named(new QLineEdit(this), "edtReading");
    grid->addWidget(label(QStringLiteral("Das &Messgerät zeigt:"), edtReading, this), 5, 0);
    grid->addWidget(edtReading, 5, 1);
    lblReadingUnit = named(new QLabel(this), "lblReadingUnit");
    grid->addWidget(lblReadingUnit, 5, 2);

    edtCeiling = named(new QLineEdit(this), "edtCeiling");
    edtCeiling->setPlaceholderText(QStringLiteral("keine"));
    grid->addWidget(label(QStringLiteral("&Obergrenze (leer: keine):"), edtCeiling, this), 6, 0);
    grid->addWidget(edtCeiling, 6, 1);
    lblCeilingUnit = named(new QLabel(this), "lblCeilingUnit");
    grid->addWidget(lblCeilingUnit, 6, 2);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(catalogueText(TextId::OkButton), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(catalogueText(TextId::CancelButton), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnRemove =
        buttons->addButton(QStringLiteral("Kalibrierung &löschen"), QDialogButtonBox::DestructiveRole);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnHelp = buttons->addButton(catalogueText(TextId::HelpButton), QDialogButtonBox::HelpRole);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmCalibration::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An empty optional stands for no calibration. The base class's accept() is called directly,
    // since this class's own would check the fields and could keep the dialog open over an entry
    // that no longer matters.
    connect(btnRemove, &QPushButton::clicked, this, [this] {
        m_tone.calibrationChosen(std::nullopt);
        QDialog::accept();
    });
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [] { help::showPage(QString::fromLatin1(kHelpPage)); });
    grid->addWidget(buttons, 7, 0, 1, 3);
    nameControls();
    unitChosen();
}

// The ceiling's description and the level label's name are missing here because they contain the
// current unit and level; unitChosen() and showLevel() set them.
void TfrmCalibration::nameControls() {
    edtFrequency->setAccessibleName(QStringLiteral("Frequenz des Referenztons in Hertz"));
    edtLevel->setAccessibleName(QStringLiteral("Pegel des Referenztons"));
    edtLevel->setAccessibleDescription(
        QStringLiteral("0 bis 100, jeder Schritt 1 dB, 100 ist Vollaussteuerung"));
    btnReference->setAccessibleName(QStringLiteral("Referenzton abspielen"));
    btnReference->setAccessibleDescription(
        QStringLiteral("Spielt einen Sinus mit Frequenz und Pegel des Referenztons, bis er angehalten wird"));
    edtReading->setAccessibleName(QStringLiteral("Messwert"));
    edtReading->setAccessibleDescription(QStringLiteral("Was das Messgerät beim Referenzton anzeigt"));
    cboUnit->setAccessibleName(QStringLiteral("Einheit des Messgeräts"));
    edtCeiling->setAccessibleName(QStringLiteral("Obergrenze"));
    btnOK->setAccessibleName(QStringLiteral("OK"));
    btnOK->setAccessibleDescription(QStringLiteral("Übernimmt die Kalibrierung für diese Soundkarte"));
    btnCancel->setAccessibleName(QStringLiteral("Abbrechen"));
    btnRemove->setAccessibleName(QStringLiteral("Kalibrierung löschen"));
    btnHelp->setAccessibleName(QStringLiteral("Hilfe zur Kalibrierung"));
}

void TfrmCalibration::showFor(const QString& device, const QString& deviceText, const Calibration* c) {
    // Both texts go into one arg() call, which replaces the markers in a single pass: a "%2"
    // inside the device's text stays as it is.
    lblIntro->setText(
        QStringLiteral(
            // Broken by hand: a wrapped label in a dialog of fixed size can be given too little height.
            "Soundkarte: %1 (%2)\n\n"
            "Spielen Sie den Referenzton, messen Sie ihn (mit einem Schallpegelmesser\n"
            "am Ohr oder am Mikrofon, oder mit einem Voltmeter am Ausgang) und tragen\n"
            "Sie ein, was das Messgerät zeigt. Die Lautstärke des Systems danach nicht\n"
            "mehr verändern.")
            .arg(deviceText, device));
    // The maximum goes before the value, because a spin box clamps what it is given: if an earlier
    // maximum of 60 still stood, a stored 80 would show as 60.
    edtLevel->setMaximum(m_tone.highestReferenceLevel());
    // Without a stored calibration, unit, frequency and level take the defaults of Calibration,
    // while reading and ceiling stay empty.
    const Calibration shown = c ? *c : Calibration{};
    cboUnit->setCurrentIndex(static_cast<int>(shown.unit));
    edtFrequency->setText(decimalText(shown.frequency));
    edtLevel->setValue(shown.level);
    edtReading->setText(c ? decimalText(c->reading) : QString());
    edtCeiling->setText(c && c->ceiling ? decimalText(*c->ceiling) : QString());
    btnRemove->setEnabled(c != nullptr);
    // Marks from an earlier attempt would otherwise still be there when the dialog opens again.
    for (QLineEdit* e : {edtFrequency, edtReading, edtCeiling})
        setFieldMarked(e, false);
    btnReference->setText(QStringLiteral("&Referenzton abspielen"));
    // Called by hand because valueChanged is not emitted when setValue() is given the value
    // already there.
    showLevel();
    edtReading->setFocus();
    // open() returns at once; the result reaches the caller through calibrationChosen(), not as a
    // return value.
    open();
}

void TfrmCalibration::showLevel() {
    // The tone shape is constant, so the text follows the level alone and not the frequency typed.
    const LevelValues v = levelValues(edtLevel->value(), ToneShape{0, false, false, 0, 1000.0});
    lblLevelDbfs->setText(QString::fromStdString(peakText(v) + ", " + rmsText(v)));
    lblLevelDbfs->setAccessibleName(QStringLiteral("Referenzpegel: ") + lblLevelDbfs->text());
}

void TfrmCalibration::unitChosen() {
    lblCeilingUnit->setText(
        QString::fromStdString(unitText(static_cast<MeterUnit>(cboUnit->currentIndex()))));
    lblReadingUnit->setText(lblCeilingUnit->text());
    edtCeiling->setAccessibleDescription(
        QStringLiteral("Der höchste Wert in %1, den das Pegelfeld durchlässt; leer: keine Grenze")
            .arg(lblCeilingUnit->text()));
}

void TfrmCalibration::referenceClicked() {
    if (m_tone.referencePlaying()) {
        m_tone.stopReference();
    } else {
        // Only the frequency is of interest here, but checkCalibration() wants a whole entry: the
        // reading is a fixed "0" and the ceiling is left empty. A complaint about another field
        // does not stop the tone from being played.
        const CalibrationCheck check = checkCalibration({MeterUnit::SoundPressure,
                                                         "0",
                                                         QString::number(edtLevel->value()).toStdString(),
                                                         edtFrequency->text().toStdString(),
                                                         {},
                                                         m_tone.referenceSampleRate()});
        setFieldMarked(edtFrequency, check.bad == CalibrationField::Frequency,
                       QString::fromStdString(check.hint));
        if (check.bad == CalibrationField::Frequency) {
            edtFrequency->setFocus();
            return;
        }
        m_tone.playReference(edtFrequency->text().toStdString(), edtLevel->value());
    }
    // Asked again rather than assumed: if the tone did not start, the button goes on offering to
    // play it.
    const bool playing = m_tone.referencePlaying();
    btnReference->setText(playing ? QStringLiteral("&Referenzton anhalten")
                                  : QStringLiteral("&Referenzton abspielen"));
    btnReference->setAccessibleName(playing ? QStringLiteral("Referenzton anhalten")
                                            : QStringLiteral("Referenzton abspielen"));
}

void TfrmCalibration::accept() {
    // The ceiling is trimmed, so a field holding only spaces counts as empty, which means no
    // ceiling.
    const CalibrationCheck check = checkCalibration(
        {static_cast<MeterUnit>(cboUnit->currentIndex()), edtReading->text().toStdString(),
         QString::number(edtLevel->value()).toStdString(), edtFrequency->text().toStdString(),
         edtCeiling->text().trimmed().toStdString(), m_tone.referenceSampleRate()});
    const struct {
        CalibrationField field;
        QLineEdit* edit;
    } fields[] = {{CalibrationField::Reading, edtReading},
                  {CalibrationField::Frequency, edtFrequency},
                  {CalibrationField::Ceiling, edtCeiling}};
    // Goes through all three fields, so that marks from the last attempt disappear: with a bad
    // frequency, that field is marked and focused while reading and ceiling are cleared.
    for (const auto& f : fields) {
        setFieldMarked(f.edit, check.bad == f.field, QString::fromStdString(check.hint));
        if (check.bad == f.field)
            f.edit->setFocus();
    }
    // No calibration came out of the check: the dialog stays open for the user to correct the
    // entry.
    if (!check.calibration)
        return;
    m_tone.calibrationChosen(check.calibration);
    QDialog::accept();
}

void TfrmCalibration::done(int result) {
    // Whichever way the dialog closes, a reference tone it started stops.
    if (m_tone.referencePlaying())
        m_tone.stopReference();
    // QDialog's accept() and reject() both end in this virtual method. The base call comes last,
    // as it hides the dialog and emits finished(); by then the tone has been told to stop.
    QDialog::done(result);
}

void TfrmCalibration::keyPressEvent(QKeyEvent* event) {
    // Keys not taken by the help go on to QDialog, which handles Enter and Escape.
    if (!help::showPageOnF1(*event, kHelpPage))
        QDialog::keyPressEvent(event);
}

} // namespace tovin
