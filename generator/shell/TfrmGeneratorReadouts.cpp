// The readouts beside the main window's fields, the concert pitch, typed notes, the calibrations of
// the output devices and the time left of a playing tone; the logic lives in the readouts library.
#include "TfrmGenerator.h"

#include "Catalogue.h"
#include "FieldMark.h"
#include "FieldReadouts.h"
#include "GeneratorCore.h"
#include "NoteNames.h"
#include "TfrmCalibration.h"
#include "TfrmConcertPitch.h"
#include "WaveFormList.h"
#include "WindowReadouts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace tovin {

// Qt runs handlers in the order they were connected, so this must be called after bindEvents;
// otherwise a readout would be worked out before the field's own handler has dealt with the text.
// The timer gets its interval and handler here but is not started.
void TfrmGenerator::bindReadouts() {
    m_clock.start();
    // A few times a second is enough for a clock of whole seconds.
    m_timeLeftTimer.setInterval(250);
    connect(&m_timeLeftTimer, &QTimer::timeout, this, [this] { showTimeLeft(); });

    // Whatever the readouts depend on: after the field's own handlers have run.
    for (QLineEdit* e : {m_ui.fEdit, m_ui.fInit, m_ui.fFinal, m_ui.Amplitude})
        connect(e, &QLineEdit::textChanged, this, [this] { refreshReadouts(); });
    // The cast gives the braced list a single pointer type, which its deduction needs. Unlike the
    // activated signal used in bindEvents, currentIndexChanged also reports choices made by code,
    // so the readouts follow those too.
    for (QComboBox* list : {static_cast<QComboBox*>(m_ui.WaveForm), m_ui.WaveDevice, m_ui.FSList})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { refreshReadouts(); });
    connect(m_ui.chkPositiveOffset, &QCheckBox::toggled, this, [this] { refreshReadouts(); });
    connect(m_ui.SignalType, &QTabWidget::currentChanged, this, [this] { refreshReadouts(); });

    connect(m_ui.NoteEntry1, &QAction::toggled, this, [this] { refreshReadouts(); });
    connect(m_ui.ConcertPitch1, &QAction::triggered, this, [this] { ConcertPitch1Click(); });
    connect(m_ui.Calibrate1, &QAction::triggered, this, [this] { Calibrate1Click(); });
}

// Row 0 of the list stands for the default device, and row n for m_devices[n - 1]. With two
// devices, row 2 gives m_devices[1], while row 0, row 3 or no selection (-1) gives the default
// name.
std::string TfrmGenerator::chosenDevice() const {
    const int item = m_ui.WaveDevice->currentIndex();
    if (item >= 1 && item <= static_cast<int>(m_devices.size()))
        return m_devices[static_cast<std::size_t>(item - 1)].alsaName;
    return kDefaultAlsaDevice;
}

// Looked up afresh on each call, so a new choice in the device list counts at once. Null means the
// device has no calibration, and callers must check for it.
const Calibration* TfrmGenerator::chosenCalibration() const {
    return calibrationOf(m_calibrations, chosenDevice());
}

// Stores under the same device name that chosenCalibration looks up, then refreshes, which also
// applies the new ceiling to the level field.
void TfrmGenerator::setChosenCalibration(const std::optional<Calibration>& calibration) {
    setCalibration(m_calibrations, chosenDevice(), calibration);
    refreshReadouts();
}

// No value means that no ceiling applies, which includes the time before the core exists and a
// device without calibration.
std::optional<std::int32_t> TfrmGenerator::highestLevel() const {
    const Calibration* calibration = m_core ? chosenCalibration() : nullptr;
    if (!calibration)
        return std::nullopt;
    // The qualifier is needed: inside the class, the member of the same name hides the free
    // function.
    return tovin::highestLevel(*calibration, toneShapeOf(m_toneFields, m_core->sampleRate()));
}

bool TfrmGenerator::noteEntry() const {
    return m_ui.NoteEntry1->isChecked();
}

// A pitch outside the allowed range is dropped without a message and the old one stays in force.
void TfrmGenerator::setConcertPitch(double hz) {
    if (!ConcertPitch::allowed(hz))
        return;
    m_concertPitch = hz;
    refreshReadouts();
}

// Handlers can fire while the window is still being built, hence the check for the core and the
// readouts.
void TfrmGenerator::refreshReadouts() {
    if (!m_core || !m_readouts)
        return;
    m_readouts->show(
        fieldReadouts(m_toneFields, m_core->sampleRate(), m_concertPitch, noteEntry(), chosenCalibration()));
    // Another wave, offset, frequency or device can put the level above the ceiling: it comes down.
    const QString before = m_ui.Amplitude->text();
    guarded([this] { m_core->levelLimitChanged(); });
    // A lowered level changes the text, so the field's own handlers, this method among them, run
    // inside the call above. The level they see is the lowered one, which clears the mark;
    // comparing the texts afterwards sets it again, so the user learns why the number changed.
    if (m_ui.Amplitude->text() != before)
        markRefusedLevel(true);
}

// Any call that does not end in a refusal with a known ceiling removes an earlier mark. With a
// ceiling of 60, typing 80 marks the field and typing 50 clears it.
void TfrmGenerator::markRefusedLevel(bool refused) {
    const std::optional<std::int32_t> highest = highestLevel();
    const Calibration* calibration = chosenCalibration();
    if (refused && highest && calibration)
        setFieldMarked(m_ui.Amplitude, true, QString::fromStdString(ceilingHint(*calibration, *highest)));
    else
        setFieldMarked(m_ui.Amplitude, false);
}

// While this is true, the text handler in bindEvents keeps the core away from the field. Text
// written by code is excluded, so it reaches the core even with note entry on.
bool TfrmGenerator::typingANote(QLineEdit* field) const {
    if (field != m_ui.fEdit && field != m_ui.fInit && field != m_ui.fFinal)
        return false;
    return noteEntry() && !m_toneFields.writingByCode() && couldBecomeNote(field->text().toStdString());
}

// Returns true only if the text was replaced; a text that is no note stays as it is. The event
// filter calls this before the recompute, which expects a number in the field.
bool TfrmGenerator::takeTypedNote(QLineEdit* field) {
    if (!noteEntry() || (field != m_ui.fEdit && field != m_ui.fInit && field != m_ui.fFinal))
        return false;
    const std::optional<double> hz = noteFrequency(field->text().toStdString(), m_concertPitch);
    if (!hz)
        return false;
    // As if typed: the field's change handler takes the number.
    field->setText(QString::fromStdString(frequencyFieldText(*hz)));
    return true;
}

// Opening a pop-up does not count as leaving a field, so a note may still stand there when
// StoreClick runs; it calls this first so that the preset is stored with frequencies.
void TfrmGenerator::takeTypedNotes() {
    for (QLineEdit* field : {m_ui.fEdit, m_ui.fInit, m_ui.fFinal})
        takeTypedNote(field);
}

void TfrmGenerator::showTimeLeft() {
    if (!m_readouts)
        return;
    const EngineState& state = m_core->engineState();
    // Length of the tone in seconds: 88200 samples at 44100 per second give 2.0. A rate of 0 gives
    // 0.0 instead of a division by zero.
    const double period = state.Fs > 0 ? static_cast<double>(state.ToneSamples) / state.Fs : 0.0;
    m_readouts->showTimeLeft(m_toneTimeLeft.secondsLeft(static_cast<double>(m_clock.elapsed()) / 1000.0,
                                                        period, m_ui.chkLoop->isChecked()));
}

void TfrmGenerator::ConcertPitch1Click() {
    if (!m_pitchDialog) {
        m_pitchDialog = new TfrmConcertPitch(this);
        // Connected only when the dialog is made; the dialog is kept, and connecting on each
        // opening would run the handler several times.
        connect(m_pitchDialog, &QDialog::accepted, this, [this] { setConcertPitch(m_pitchDialog->pitch()); });
    }
    // Not a nested event loop, as the other dialogs of the menu: a screen reader that pressed the
    // item gets its answer at once.
    m_pitchDialog->showPitch(m_concertPitch);
}

void TfrmGenerator::Calibrate1Click() {
    if (!m_calibrationDialog)
        m_calibrationDialog = new TfrmCalibration(*this, this);
    m_calibrationDialog->showFor(QString::fromStdString(chosenDevice()), m_ui.WaveDevice->currentText(),
                                 chosenCalibration());
}

} // namespace tovin

namespace tovin {

// Borrows the window's own fields for the reference tone. An earlier reference is ended first,
// which puts the user's values back; without that, the snapshot below would save the reference's
// settings as the user's.
void TfrmGenerator::playReference(const std::string& frequency, int level) {
    stopReference();
    guarded([this] { m_core->stop(); });
    m_beforeReference = FieldsBeforeReference{m_toneFields.activePage(),
                                              m_toneFields.text(ToneText::fEdit),
                                              m_toneFields.text(ToneText::Amplitude),
                                              m_toneFields.text(ToneText::Pulses),
                                              m_ui.WaveForm->currentIndex(),
                                              m_toneFields.isChecked(ToneCheck::chkLoop),
                                              m_toneFields.isChecked(ToneCheck::chkPositiveOffset)};
    // A plain sine, looping, as the calibration counts it: no pulses, no offset.
    m_toneFields.setActivePage(TonePage::Constant);
    m_ui.WaveForm->setCurrentIndex(0);
    m_toneFields.setChecked(ToneCheck::chkPositiveOffset, false);
    m_toneFields.setChecked(ToneCheck::chkLoop, true);
    m_toneFields.setText(ToneText::Pulses, "0");
    m_toneFields.setText(ToneText::fEdit, frequency);
    // The level goes in last because its ceiling depends on the wave, offset and frequency set
    // above; entered earlier, it could be cut to the limit of a half-changed tone.
    m_toneFields.setText(ToneText::Amplitude, std::to_string(level));
    guarded([this] { m_core->switchOnOrOff(); });
}

// Does nothing when no reference is pending, so playReference can call it unconditionally.
void TfrmGenerator::stopReference() {
    if (!m_beforeReference)
        return;
    guarded([this] { m_core->stop(); });
    const FieldsBeforeReference before = *m_beforeReference;
    // Cleared before the fields are restored: the setters below fire change handlers, and a
    // further call from there would return at once.
    m_beforeReference.reset();
    m_toneFields.setText(ToneText::fEdit, before.frequency);
    m_toneFields.setText(ToneText::Pulses, before.pulses);
    m_toneFields.setChecked(ToneCheck::chkLoop, before.loop);
    m_toneFields.setChecked(ToneCheck::chkPositiveOffset, before.offset);
    m_ui.WaveForm->setCurrentIndex(before.wave);
    m_toneFields.setActivePage(before.page);
    // Last again, so that the user's level is held against the ceiling of the restored tone, not
    // the reference's.
    m_toneFields.setText(ToneText::Amplitude, before.level);
    // Setting the fields by code does not count as leaving them, so the recompute is asked for
    // here.
    guarded([this] { m_core->toneFieldsLeft(); });
}

// Both parts are needed: the snapshot remains if the tone ends some other way, and a playing tone
// may be the user's own.
bool TfrmGenerator::referencePlaying() const {
    return m_beforeReference.has_value() && m_core->playing();
}

std::int32_t TfrmGenerator::referenceSampleRate() const {
    return m_core->sampleRate();
}

int TfrmGenerator::highestReferenceLevel() const {
    const Calibration* calibration = chosenCalibration();
    if (!calibration)
        return 100;
    // Uses a fixed shape with wave 0, as playReference does, so the wave and frequency now in the
    // window have no influence. Without a calibration or a ceiling the answer is 100.
    return tovin::highestLevel(*calibration, ToneShape{0, false, false, m_core->sampleRate(), 1000.0})
        .value_or(100);
}

void TfrmGenerator::calibrationChosen(const std::optional<Calibration>& calibration) {
    setChosenCalibration(calibration);
}

} // namespace tovin
