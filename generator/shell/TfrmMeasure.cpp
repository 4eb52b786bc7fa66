/*
 * Plays a sine sweep through one sound device while recording it with another, then shows the
 * frequency response and lets the user save it as CSV or PNG. A click on the start button gathers
 * the settings and hands them to m_measurement, whose signals drive the progress bar and, at the
 * end, measurementFinished. The result is kept twice: m_measured as it was recorded, and m_shown
 * with the reference divided out, which is what the picture, the findings and the files use. The
 * view only points into m_shown, so showResponse has to follow each change to it. Messages and
 * errors all end up in lblFindings.
 */
#include "TfrmMeasure.h"

#include "HelpSystem.h"
#include "MeasurementReport.h"
#include "OutputChoices.h"
#include "ResponsePicture.h"
#include "SafeFile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>

namespace tovin {

namespace {

constexpr const char* kMeasureBandwidth = "24000"; // 48000 samples/s, what sound cards run at
const QSize kPictureSize(760, 480);

// The heading for both the picture on screen and the PNG file, so the two agree. A rate of 48000
// gives "Messung, 48000 Abtastwerte/s".
QString title(const FrequencyResponse& r) {
    return QStringLiteral("Messung, %1 Abtastwerte/s").arg(r.sampleRate);
}

} // namespace

// The view may take up all spare room but never shrinks below 640 by 420; kPictureSize is only the
// size it asks for.
ResponseView::ResponseView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(640, 420);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize ResponseView::sizeHint() const {
    return kPictureSize;
}

// Keeps the pointer and copies nothing: the response must stay alive and in place until the next
// call. Null is allowed and brings back the placeholder. The drawing happens later, when Qt
// delivers the paint event that update() asks for.
void ResponseView::setResponse(const FrequencyResponse* response, Smoothing smoothing, const QString& title) {
    m_response = response;
    m_smoothing = smoothing;
    m_title = title;
    update();
}

// Renders the picture afresh at the widget's present size, so after a resize the curve is drawn
// for the new size and not stretched. Without a response it returns a grey image with a short text
// in the middle.
QImage ResponseView::picture() const {
    if (m_response)
        return responsePicture(*m_response, m_smoothing, m_title, size());
    QImage empty(size(), QImage::Format_RGB32);
    empty.fill(QColor(235, 235, 235));
    QPainter p(&empty);
    p.setPen(QColor(90, 90, 90));
    p.drawText(empty.rect(), Qt::AlignCenter, QStringLiteral("Noch keine Messung"));
    return empty;
}

// The image has the size of the widget, so drawing it at the origin covers the whole area.
void ResponseView::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, picture());
}

// The device lists are moved into members first because makeControls fills the combo boxes from
// them. The order in the body matters too: nameControls, showReference and showResponse use
// pointers that makeControls sets. The last two calls put the buttons, the reference line and the
// picture into their state before a first measurement.
TfrmMeasure::TfrmMeasure(std::vector<PlaybackDevice> playback, std::vector<PlaybackDevice> capture,
                         LiveMeasurement::BackendFactory makeBackend, QWidget* parent)
    : QDialog(parent), m_playback(std::move(playback)), m_capture(std::move(capture)),
      m_measurement(std::move(makeBackend)) {
    setObjectName(QStringLiteral("frmMeasure"));
    setWindowTitle(QStringLiteral("Frequenzgang messen"));
    makeControls();
    nameControls();
    // The fraction is scaled to the bar's range of 0 to 1000, so 0.25 becomes 250. With the dialog
    // as context object, Qt runs both handlers in the dialog's thread, whichever thread emits the
    // signal.
    connect(&m_measurement, &LiveMeasurement::progressChanged, this,
            [this](double fraction) { barProgress->setValue(static_cast<int>(fraction * 1000)); });
    connect(&m_measurement, &LiveMeasurement::finished, this, [this] { measurementFinished(); });
    showReference();
    showResponse();
}

// Builds the rows from top to bottom: devices and sweep side by side, start button and progress,
// findings, picture, smoothing and reference, and the dialog buttons. No measurement is touched
// here; the button states are set afterwards by showReference.
void TfrmMeasure::makeControls() {
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    column->addLayout(top);

    auto* devices = new QGroupBox(QStringLiteral("Geräte"), this);
    devices->setObjectName(QStringLiteral("grpDevices"));
    auto* deviceForm = new QFormLayout(devices);
    cboOutputDevice = new QComboBox(devices);
    cboOutputDevice->setObjectName(QStringLiteral("cboOutputDevice"));
    // Each entry shows a description and carries the ALSA name as its data, which is what
    // btnStartClick reads. The default device comes first and is therefore selected at the start,
    // and the list is usable even when no device was found.
    cboOutputDevice->addItem(QStringLiteral("Standard-Wiedergabegerät"),
                             QString::fromLatin1(kDefaultAlsaDevice));
    for (const PlaybackDevice& d : m_playback)
        cboOutputDevice->addItem(QString::fromStdString(d.description), QString::fromStdString(d.alsaName));
    cboCaptureDevice = new QComboBox(devices);
    cboCaptureDevice->setObjectName(QStringLiteral("cboCaptureDevice"));
    cboCaptureDevice->addItem(QStringLiteral("Standard-Aufnahmegerät"),
                              QString::fromLatin1(kDefaultAlsaDevice));
    for (const PlaybackDevice& d : m_capture)
        cboCaptureDevice->addItem(QString::fromStdString(d.description), QString::fromStdString(d.alsaName));
    deviceForm->addRow(QStringLiteral("&Wiedergabe:"), cboOutputDevice);
    deviceForm->addRow(QStringLiteral("&Aufnahme:"), cboCaptureDevice);
    top->addWidget(devices, 3);

    auto* sweep = new QGroupBox(QStringLiteral("Sweep"), this);
    sweep->setObjectName(QStringLiteral("grpSweep"));
    auto* sweepForm = new QFormLayout(sweep);
    edtLevel = new QSpinBox(sweep);
    edtLevel->setObjectName(QStringLiteral("edtLevel"));
    edtLevel->setRange(0, 100);
    edtLevel->setValue(SweepSettings::kDefaultLevel);
    edtLength = new QSpinBox(sweep);
    edtLength->setObjectName(QStringLiteral("edtLength"));
    edtLength->setRange(SweepSettings::kMinSeconds, SweepSettings::kMaxSeconds);
    edtLength->setSuffix(QStringLiteral(" s"));
    edtLength->setValue(SweepSettings::kDefaultSeconds);
    cboBandwidth = new QComboBox(sweep);
    cboBandwidth->setObjectName(QStringLiteral("cboBandwidth"));
    for (const std::string& text : bandwidthList().texts)
        cboBandwidth->addItem(QString::fromStdString(text));
    // Selects the entry with exactly this text. The box is not editable, so if the list had no
    // such entry the selection would stay as it was.
    cboBandwidth->setCurrentText(QString::fromLatin1(kMeasureBandwidth));
    sweepForm->addRow(QStringLiteral("&Pegel:"), edtLevel);
    sweepForm->addRow(QStringLiteral("&Länge:"), edtLength);
    sweepForm->addRow(QStringLiteral("&Bandbreite [Hz]:"), cboBandwidth);
    top->addWidget(sweep, 2);

    auto* run = new QHBoxLayout;
    btnStart = new QPushButton(QStringLiteral("&Start"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    // Enter presses this button, which starts a measurement or, while one runs, cancels it.
    btnStart->setDefault(true);
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    barProgress = new QProgressBar(this);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    // Goes with the factor 1000 in the constructor's progress handler; change both together.
    barProgress->setRange(0, 1000);
    barProgress->setTextVisible(false);
    run->addWidget(btnStart);
    run->addWidget(barProgress, 1);
    column->addLayout(run);

    lblFindings = new QLabel(this);
    lblFindings->setObjectName(QStringLiteral("lblFindings"));
    lblFindings->setWordWrap(true);
    lblFindings->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblFindings->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for the findings from the start: the dialog does not grow when they come.
    lblFindings->setMinimumHeight(5 * lblFindings->fontMetrics().lineSpacing());
    column->addWidget(lblFindings);

    imgResponse = new ResponseView(this);
    imgResponse->setObjectName(QStringLiteral("imgResponse"));
    // The only row with a stretch factor, so extra height of the dialog goes to the picture.
    column->addWidget(imgResponse, 1);

    auto* view = new QHBoxLayout;
    auto* smoothingLabel = new QLabel(QStringLiteral("&Glättung:"), this);
    cboSmoothing = new QComboBox(this);
    cboSmoothing->setObjectName(QStringLiteral("cboSmoothing"));
    // The enum value travels as item data, and showResponse and savePng cast it back. The order of
    // the entries can change without touching them, apart from the start index below.
    for (const Smoothing s : {Smoothing::None, Smoothing::SixthOctave, Smoothing::ThirdOctave})
        cboSmoothing->addItem(smoothingName(s), static_cast<int>(s));
    // Index 1 is the sixth octave. It is set before the signal is connected, so building the
    // dialog does not call showResponse early.
    cboSmoothing->setCurrentIndex(1);
    smoothingLabel->setBuddy(cboSmoothing);
    connect(cboSmoothing, &QComboBox::currentIndexChanged, this, [this] { showResponse(); });
    btnKeepReference = new QPushButton(QStringLiteral("Als &Referenz behalten"), this);
    btnKeepReference->setObjectName(QStringLiteral("btnKeepReference"));
    connect(btnKeepReference, &QPushButton::clicked, this, [this] {
        // Takes the measurement as recorded, not m_shown: with a reference already in use, the new
        // one still describes the whole path and not the quotient of two. The dereference relies
        // on the button being enabled only once m_measured has a value. The curve on screen stays
        // as it is; the reference counts from the next finished measurement.
        m_reference = ReferenceCurve::of(*m_measured);
        m_referenceName =
            QStringLiteral("Messung von %1").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
        showReference();
    });
    btnLoadReference = new QPushButton(QStringLiteral("Referenz l&aden..."), this);
    btnLoadReference->setObjectName(QStringLiteral("btnLoadReference"));
    connect(btnLoadReference, &QPushButton::clicked, this, [this] { loadWithDialog(); });
    btnDropReference = new QPushButton(QStringLiteral("Referenz &verwerfen"), this);
    btnDropReference->setObjectName(QStringLiteral("btnDropReference"));
    connect(btnDropReference, &QPushButton::clicked, this, [this] {
        // The result on screen keeps the old reference divided out, since m_shown is not computed
        // again here.
        m_reference.reset();
        showReference();
    });
    lblReference = new QLabel(this);
    lblReference->setObjectName(QStringLiteral("lblReference"));
    view->addWidget(smoothingLabel);
    view->addWidget(cboSmoothing);
    view->addSpacing(16);
    view->addWidget(btnKeepReference);
    view->addWidget(btnLoadReference);
    view->addWidget(btnDropReference);
    view->addWidget(lblReference, 1);
    column->addLayout(view);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttons"));
    // Buttons with the action role leave the dialog open, so both files can be saved one after the
    // other. The close button has the reject role and so ends up in reject(), which also stops a
    // running measurement.
    btnSaveCsv = buttons->addButton(QStringLiteral("Als &CSV speichern..."), QDialogButtonBox::ActionRole);
    btnSaveCsv->setObjectName(QStringLiteral("btnSaveCsv"));
    btnSavePng = buttons->addButton(QStringLiteral("Als P&NG speichern..."), QDialogButtonBox::ActionRole);
    btnSavePng->setObjectName(QStringLiteral("btnSavePng"));
    btnHelp = buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnClose = buttons->addButton(QStringLiteral("Schl&ießen"), QDialogButtonBox::RejectRole);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnSaveCsv, &QPushButton::clicked, this, [this] { saveWithDialog(false); });
    connect(btnSavePng, &QPushButton::clicked, this, [this] { saveWithDialog(true); });
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [] { help::showPage(QString::fromLatin1(kHelpPage)); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

// What a screen reader says: the names, and what each control does.
void TfrmMeasure::nameControls() {
    // The literals hold umlauts as UTF-8, hence fromUtf8. The description doubles as the tool tip,
    // so sighted users read the same text.
    const auto name = [](QWidget* w, const char* accessible, const char* description) {
        w->setAccessibleName(QString::fromUtf8(accessible));
        w->setAccessibleDescription(QString::fromUtf8(description));
        w->setToolTip(w->accessibleDescription());
    };
    name(cboOutputDevice, "Wiedergabegerät", "Das Gerät, über das der Sweep gespielt wird");
    name(cboCaptureDevice, "Aufnahmegerät",
         "Das Gerät, das den Sweep zugleich aufnimmt: der Eingang einer Schleife an der Soundkarte oder ein "
         "Mikrofon");
    name(edtLevel, "Pegel des Sweeps", "0 bis 100, 100 ist Vollaussteuerung, je Schritt 1 dB");
    // The limits are written out in this text, while the field takes its range from SweepSettings;
    // a change there needs one here.
    name(edtLength, "Länge des Sweeps in Sekunden",
         "1 bis 60 Sekunden; ein längerer Sweep misst mit weniger Rauschen");
    name(cboBandwidth, "Bandbreite in Hertz",
         "Die Abtastrate ist doppelt so hoch; Wiedergabe und Aufnahme nutzen sie beide");
    name(btnStart, "Messung starten",
         "Spielt den Sweep und nimmt ihn auf; während der Messung bricht er sie ab");
    name(barProgress, "Fortschritt der Messung", "Wie viel des Sweeps schon gespielt und aufgenommen ist");
    name(lblFindings, "Ergebnis der Messung",
         "Latenz, Klirrfaktor bei 1 kHz, Rauschpegel oder warum nicht gemessen wurde");
    name(imgResponse, "Bild der Messung", "Frequenzgang in dB über der Frequenz und die Impulsantwort");
    name(cboSmoothing, "Glättung des Frequenzgangs",
         "Ungeglättet, über eine sechstel oder eine drittel Oktave gemittelt");
    name(btnKeepReference, "Als Referenz behalten",
         "Teilt diese Messung aus den folgenden heraus, etwa die Schleife der Soundkarte vor der Messung "
         "eines "
         "Lautsprechers");
    name(btnLoadReference, "Referenz laden",
         "Liest eine gespeicherte Messung oder die Kalibrierdatei eines Mikrofons (Frequenz und Pegel je "
         "Zeile) "
         "als Referenz");
    name(btnDropReference, "Referenz verwerfen", "Die folgenden Messungen zeigen wieder den ganzen Weg");
    name(lblReference, "Referenz", "Welche Messung aus den folgenden herausgeteilt wird");
    name(btnSaveCsv, "Als CSV speichern", "Frequenz, Pegel und Phase je Zeile, wie Messprogramme sie lesen");
    name(btnSavePng, "Als PNG speichern", "Das Bild der Messung mit der gewählten Glättung");
    name(btnHelp, "Hilfe zur Messung des Frequenzgangs", "Öffnet die Hilfeseite");
    name(btnClose, "Schließen", "Schließt den Dialog; eine laufende Messung wird abgebrochen");
}

// One button for both directions: during a measurement a click cancels it and nothing else
// happens. Otherwise the settings are read, checked against the device's calibration and passed
// on. The controls are locked only after a successful start, so after a refusal the user can
// correct the settings and try again at once.
void TfrmMeasure::btnStartClick() {
    if (m_measurement.running()) {
        m_measurement.cancel();
        return;
    }
    LiveSettings settings;
    // The sample rate is twice the bandwidth: 24000 Hz gives 48000 samples per second.
    settings.sweep.sampleRate = static_cast<int>(2 * cboBandwidth->currentText().toDouble());
    settings.sweep.level = edtLevel->value();
    settings.sweep.seconds = edtLength->value();
    settings.playbackDevice = cboOutputDevice->currentData().toString().toStdString();
    settings.captureDevice = cboCaptureDevice->currentData().toString().toStdString();
    // A device whose calibration has a ceiling plays no sweep above it: the sweep is a sine of the
    // level set, as loud as a tone of that level.
    if (const Calibration* calibration = calibrationOf(m_calibrations, settings.playbackDevice)) {
        const std::optional<int> highest =
            highestLevel(*calibration, ToneShape{0, false, false, settings.sweep.sampleRate, 1000.0});
        // Without a value there is no ceiling to keep. With a highest level of 80, a sweep at 80
        // is played and one at 81 is refused, not quietly lowered, so the level in the field is
        // the one used.
        if (highest && settings.sweep.level > *highest) {
            lblFindings->setText(QString::fromStdString(ceilingHint(*calibration, *highest)) +
                                 QStringLiteral("; der Sweep wird nicht lauter gespielt"));
            return;
        }
    }
    std::string error;
    // Reset before the start, so that progress reported by the new run is not overwritten.
    barProgress->setValue(0);
    if (!m_measurement.start(settings, error)) {
        lblFindings->setText(QString::fromStdString(error));
        return;
    }
    lblFindings->setText(QStringLiteral("Der Sweep läuft..."));
    setRunning(true);
}

// Unlocks the controls first, since that is due whether or not there is a result. A refusal shows
// its reason and returns early, which leaves the previous measurement, its picture and its files
// available.
void TfrmMeasure::measurementFinished() {
    setRunning(false);
    const AnalysisOutcome& outcome = m_measurement.outcome();
    if (!outcome.response) {
        lblFindings->setText(QString::fromStdString(outcome.refusal));
        return;
    }
    m_measured = outcome.response;
    // Works on a copy, so m_measured stays undivided and can still become a reference itself. The
    // reference is read only now, so one loaded or dropped while the sweep ran already counts for
    // this result.
    m_shown = m_measured;
    if (m_reference)
        m_shown->divideBy(*m_reference);
    lblFindings->setText(QString::fromStdString(measurementSummary(*m_shown)).trimmed());
    // Needed although setRunning has just set the same buttons: at that point a first result was
    // not stored yet, so saving and keeping were still disabled.
    showReference();
    showResponse();
}

// Switches the start button between its two meanings and locks what belongs to the sweep or its
// result. Smoothing and the buttons for loading and dropping a reference are left alone, as they
// do not affect the recording.
void TfrmMeasure::setRunning(bool running) {
    btnStart->setText(running ? QStringLiteral("&Abbrechen") : QStringLiteral("&Start"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{cboOutputDevice, cboCaptureDevice, cboBandwidth, edtLevel, edtLength,
                                         btnSaveCsv, btnSavePng, btnKeepReference})
        w->setEnabled(!running);
    // The loop has just enabled everything, so the buttons that need a result are corrected here.
    // After a refused first measurement, for example, all three go back to disabled.
    if (!running) {
        btnSaveCsv->setEnabled(m_shown.has_value());
        btnSavePng->setEnabled(m_shown.has_value());
        btnKeepReference->setEnabled(m_measured.has_value());
    }
}

// Brings the reference line and the buttons that depend on stored results up to date. Call it
// after each change to m_reference, m_measured or m_shown.
void TfrmMeasure::showReference() {
    btnDropReference->setEnabled(m_reference.has_value());
    // On the way from measurementFinished this needs running() to be false already, or the button
    // would stay disabled after a success.
    btnKeepReference->setEnabled(m_measured.has_value() && !m_measurement.running());
    // The name is read only while a reference exists, which is why dropping one need not clear
    // m_referenceName.
    lblReference->setText(m_reference
                              ? QStringLiteral("Referenz: %1, wird herausgeteilt").arg(m_referenceName)
                              : QStringLiteral("Keine Referenz"));
    btnSaveCsv->setEnabled(m_shown.has_value());
    btnSavePng->setEnabled(m_shown.has_value());
}

void TfrmMeasure::showResponse() {
    // Hands the view the address of the value inside m_shown, or null when it is empty. Also runs
    // when another smoothing is chosen, which changes only the drawing and not the stored data.
    imgResponse->setResponse(m_shown ? &*m_shown : nullptr,
                             static_cast<Smoothing>(cboSmoothing->currentData().toInt()),
                             m_shown ? title(*m_shown) : QString());
}

// Returns an empty string on success and a message for the user otherwise. The curve is assigned
// only after reading and parsing have both succeeded, so a bad file leaves the previous reference
// and its name in force.
QString TfrmMeasure::loadReference(const QString& path) {
    try {
        m_reference = parseReferenceCurve(readDocumentFile(path.toStdString(), {100000, 4096, 8u << 20}));
    } catch (const std::exception& e) {
        // Both values go into one arg() call, which fills the places in a single pass. With two
        // chained calls, a path such as "a%2.csv" would have the error text inserted into it.
        return QStringLiteral("Die Referenz \"%1\" ist nicht lesbar: %2")
            .arg(path, QString::fromStdString(e.what()));
    }
    m_referenceName = QFileInfo(path).fileName();
    showReference();
    return {};
}

// The file dialog is made on first use and then kept, so it can reopen where the user left it. A
// cancelled choice changes nothing, and a successful load leaves the findings on display.
void TfrmMeasure::loadWithDialog() {
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(this, QStringLiteral("Referenz laden"));
        m_openDialog->setObjectName(QStringLiteral("OpenReferenceDialog"));
        m_openDialog->setFileMode(QFileDialog::ExistingFile);
        m_openDialog->setNameFilters(
            {QStringLiteral("Messungen und Kalibrierdateien (*.csv *.txt *.cal *.frd)"),
             QStringLiteral("Alle Dateien (*)")});
    }
    if (m_openDialog->exec() != QDialog::Accepted || m_openDialog->selectedFiles().isEmpty())
        return;
    const QString error = loadReference(m_openDialog->selectedFiles().first());
    if (!error.isEmpty())
        lblFindings->setText(error);
}

// Writes the response with the reference divided out, as shown, but without the smoothing, which
// belongs to the picture only. Returns an empty string on success; a FileError becomes the
// returned message.
QString TfrmMeasure::saveCsv(const QString& path) const {
    if (!m_shown)
        return QStringLiteral("Es gibt noch keine Messung");
    try {
        replaceFile(path.toStdString(), responseCsv(*m_shown, responseCsvTitle(*m_shown)));
    } catch (const FileError& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

// Unlike the CSV file, the picture follows the smoothing chosen at the moment. The size of the
// window is not passed on, so it has no influence on the file.
QString TfrmMeasure::savePng(const QString& path) const {
    if (!m_shown)
        return QStringLiteral("Es gibt noch keine Messung");
    QString error;
    writeResponsePng(*m_shown, static_cast<Smoothing>(cboSmoothing->currentData().toInt()), title(*m_shown),
                     path, error);
    return error;
}

// One dialog serves both kinds of file, so title, filter and suffix are set again on each call;
// otherwise those of the last save would remain.
void TfrmMeasure::saveWithDialog(bool png) {
    if (!m_saveDialog) {
        m_saveDialog = new QFileDialog(this);
        m_saveDialog->setObjectName(QStringLiteral("SaveMeasurementDialog"));
        m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    }
    m_saveDialog->setWindowTitle(png ? QStringLiteral("Bild der Messung speichern")
                                     : QStringLiteral("Frequenzgang speichern"));
    m_saveDialog->setNameFilter(png ? QStringLiteral("PNG-Bilder (*.png)")
                                    : QStringLiteral("CSV-Dateien (*.csv)"));
    // Completes a name typed without an extension: "raum" becomes "raum.png" or "raum.csv".
    m_saveDialog->setDefaultSuffix(png ? QStringLiteral("png") : QStringLiteral("csv"));
    if (m_saveDialog->exec() != QDialog::Accepted || m_saveDialog->selectedFiles().isEmpty())
        return;
    const QString path = m_saveDialog->selectedFiles().first();
    const QString error = png ? savePng(path) : saveCsv(path);
    // After a successful save the findings stay; only an error replaces them.
    lblFindings->setText(error.isEmpty() ? lblFindings->text() : error);
}

// F1 opens the help page. Other keys must reach QDialog, which among other things turns Escape
// into reject().
void TfrmMeasure::keyPressEvent(QKeyEvent* event) {
    if (!help::showPageOnF1(*event, kHelpPage))
        QDialog::keyPressEvent(event);
}

// Closing stops a measurement that runs: nothing plays on behind a closed dialog.
void TfrmMeasure::reject() {
    // Escape, the close button and the window's own close control all arrive here. cancel() is
    // called without asking whether a measurement runs, so it has to accept being called when
    // idle.
    m_measurement.cancel();
    QDialog::reject();
}

} // namespace tovin
