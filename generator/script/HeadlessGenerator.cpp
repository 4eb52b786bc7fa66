#include "HeadlessGenerator.h"

#include "FrequencyLimits.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <iostream>

namespace tovin {

HeadlessGenerator::HeadlessGenerator(const HeadlessSettings& settings, std::unique_ptr<AudioBackend> backend,
                                     HeadlessObserver& observer)
    : m_settings(settings), m_observer(observer),
      m_core(std::make_unique<GeneratorCore>(
          m_fields, *this, std::move(backend),
          settings.device.empty() ? std::vector<std::string>{} : std::vector<std::string>{settings.device})) {
    m_core->bindFields(m_fields);
    // A named device is the list's only item after the default one.
    if (!settings.device.empty())
        m_fields.setWaveDeviceIndex(1);
    m_wakeUp.setInterval(100);

    // The main window's creation: design values, then the stored settings set by code (list
    // choices run no handler; the positive-offset box runs its click handler when it changes),
    // then the resolution and the sample rate.
    m_fields.setBandwidthText(settings.bandwidth);
    m_fields.setWaveFormIndex(settings.waveForm);
    m_fields.setChecked(ToneCheck::chkPositiveOffset, settings.positiveOffset);
    m_fields.setSignalOptions(settings.signal);
    m_fields.setStereoOptions(settings.stereo);
    m_core->setGaplessScripts(settings.gaplessScripts);
    m_core->applyOutputSettingsAtCreation();
    // The frequency slider window's creation applies the bandwidth once more.
    m_core->guarded([this] { m_core->bandwidthChosen(); });
    // A ceiling holds from the start, also for the design level nobody typed.
    m_core->guarded([this] { m_core->levelLimitChanged(); });
}

std::string limitedSamplesNote(std::int64_t limited) {
    if (limited <= 0)
        return {};
    return "tovinator: Hinweis: " + std::to_string(limited) +
           (limited == 1 ? " Abtastwert des Rauschens lag" : " Abtastwerte des Rauschens lagen") +
           " über der Vollaussteuerung und wurde" + (limited == 1 ? "" : "n") + " auf sie begrenzt\n";
}

void HeadlessGenerator::NextClick() {
    m_core->scriptNext();
}

void HeadlessGenerator::CancelClick() {
    m_core->scriptCancel();
}

void HeadlessGenerator::switchOnOrOff() {
    m_passSounded = true;
    m_switchingOn = true;
    m_rejected.reset();
    m_rejectedRightEar.reset();
    try {
        // The line's frequency may have made a band-limited shape louder than the ceiling allows.
        m_core->levelLimitChanged();
        m_core->switchOnOrOff();
    } catch (...) {
        m_switchingOn = false;
        throw;
    }
    m_switchingOn = false;
    if ((m_rejected || m_rejectedRightEar) && m_notedLines.insert(m_line).second)
        m_observer.rejectedLine(
            m_rejected ? rejectedLineNote(m_line, *m_rejected, m_fields.text(*m_rejected), m_rejectedAt)
                       : rejectedRightEarNote(m_line, *m_rejectedRightEar, m_fields.text(*m_rejectedRightEar),
                                              m_fields.stereoOptions(), m_rejectedAt));
}

void HeadlessGenerator::frequenciesChecked(std::int32_t fs) {
    // The last recompute of the switch-on decides: it is the one whose values would play.
    if (m_switchingOn) {
        m_rejected = firstRejectedFrequency(m_fields, fs);
        m_rejectedRightEar =
            m_rejected ? std::nullopt : firstRejectedRightEar(m_fields, m_fields.stereoOptions(), fs);
        m_rejectedAt = fs;
    }
}

std::optional<std::int32_t> HeadlessGenerator::highestLevel() const {
    if (!m_settings.calibration || !m_core)
        return std::nullopt;
    return tovin::highestLevel(*m_settings.calibration, toneShapeOf(m_fields, m_core->sampleRate()));
}

std::string HeadlessGenerator::frequencyText(const std::string& text) const {
    if (m_settings.noteNames) {
        if (const std::optional<double> hz = noteFrequency(text, m_settings.concertPitch))
            return frequencyFieldText(*hz);
    }
    return text;
}

void HeadlessObserver::rejectedLine(const std::string& note) {
    std::cerr << "tovinator: " << note << '\n';
}

void HeadlessGenerator::showScriptDialog(const std::string& caption) {
    m_caption = caption;
    m_dialogVisible = true;
}

void HeadlessGenerator::hideScriptDialog() {
    m_dialogVisible = false;
    // The dialog's FormHide enables the main window.
    m_mainWindowEnabled = true;
}

void HeadlessGenerator::setScriptLabel(const std::string& text) {
    m_lastLabel = text;
    if (m_keepLabels)
        m_labels.push_back(text);
    m_observer.lineStarted(text);
}

void HeadlessGenerator::showMessage(Message kind, const std::string& text) {
    m_observer.message(kind, text);
}

void HeadlessGenerator::showMessage(const std::string& text) {
    m_observer.soundcardMessage(text);
}

void HeadlessGenerator::processMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_observer.processedMessages();
}

void HeadlessGenerator::waitForMessages() {
    if (!m_observer.inRealTime()) {
        processMessages();
        return;
    }
    // Sleeps until the output's buffer requests or notifications (or a signal's note) arrive.
    if (!m_wakeUp.isActive())
        m_wakeUp.start();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    m_observer.processedMessages();
}

void HeadlessGenerator::sleepStep() {
    m_passSounded = true;
    // A render never sleeps: it runs faster than real time.
    m_observer.sleepStep();
    if (!m_observer.inRealTime())
        return;
    // Messages are handled meanwhile, so a stop asked for during the step ends the delay at once.
    QElapsedTimer step;
    step.start();
    QTimer wakeUp;
    wakeUp.start(10);
    while (signalRunning() && step.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void HeadlessGenerator::delayFinished(std::int64_t steps) {
    m_passSounded = true;
    m_observer.delayFinished(steps);
}

bool HeadlessGenerator::repeatAllowed() {
    const bool allowed = m_observer.repeatAllowed();
    m_passSounded = false;
    return allowed;
}

} // namespace tovin
