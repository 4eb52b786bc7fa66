#include "HeadlessGenerator.h"

#include <QCoreApplication>

namespace tovin {

HeadlessGenerator::HeadlessGenerator(const HeadlessSettings& settings, std::unique_ptr<AudioBackend> backend,
                                     HeadlessObserver& observer)
    : m_settings(settings), m_observer(observer),
      m_core(std::make_unique<GeneratorCore>(m_fields, *this, std::move(backend))) {
    m_fields.bind(&m_core->logic);

    // The main window's creation: design values, then the stored settings set by code (list
    // choices run no handler; the positive-offset box runs its click handler when it changes),
    // then the resolution and the sample rate.
    m_fields.setBandwidthText(settings.bandwidth);
    m_fields.setWaveFormIndex(settings.waveForm);
    m_fields.setChecked(ToneCheck::chkPositiveOffset, settings.positiveOffset);
    m_fields.setSignalOptions(settings.signal);
    m_core->output.applyOutputSettingsAtCreation();
    // The frequency slider window's creation applies the bandwidth once more.
    m_core->logic.runGuarded([this] { m_core->output.FSListChange(); });
}

void HeadlessGenerator::NextClick() {
    m_core->output.scriptNext();
}

void HeadlessGenerator::CancelClick() {
    m_core->output.scriptCancel();
}

void HeadlessGenerator::OnButtonClick() {
    m_core->output.OnButtonClick();
}
void HeadlessGenerator::stopsignal() {
    m_core->output.stopsignal();
}
bool HeadlessGenerator::SignalRunning() const {
    return m_core->output.SignalRunning();
}
void HeadlessGenerator::setSignalRunning(bool running) {
    m_core->output.setSignalRunning(running);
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

void HeadlessGenerator::sleepStep() {
    // Never sleeps: the renderer runs faster than real time.
    m_observer.sleepStep();
}

void HeadlessGenerator::delayFinished(std::int64_t steps) {
    m_observer.delayFinished(steps);
}

bool HeadlessGenerator::repeatAllowed() {
    return m_observer.repeatAllowed();
}

} // namespace tovin
