#include "HeadlessGenerator.h"

#include <QCoreApplication>

namespace tovin {

HeadlessGenerator::HeadlessGenerator(const HeadlessSettings& settings, std::unique_ptr<AudioBackend> backend)
    : m_settings(settings) {
    m_core = std::make_unique<GeneratorCore>(m_fields, *this, std::move(backend));
    m_core->logic.hooks().showError = [this](const std::string& text) {
        if (hooks.onToneFieldError)
            hooks.onToneFieldError(text);
    };
    m_fields.bind(&m_core->logic);

    // The main window's creation: design values, then the stored settings set by code (list
    // choices run no handler; the positive-offset box runs its click handler when it changes),
    // then the resolution and the sample rate.
    m_fields.setBandwidthText(settings.bandwidth);
    m_fields.setWaveFormIndex(settings.waveForm);
    m_fields.setChecked(ToneCheck::chkPositiveOffset, settings.positiveOffset);
    m_core->output.applyOutputSettingsAtCreation();
    // The frequency slider window's creation applies the bandwidth once more.
    m_core->logic.runGuarded([this] { m_core->output.FSListChange(); });
}

HeadlessGenerator::~HeadlessGenerator() {
    if (m_core)
        m_core->output.stopsignal();
}

void HeadlessGenerator::NextClick() {
    stopsignal();
    setSignalRunning(false);
}

void HeadlessGenerator::CancelClick() {
    stopsignal();
    setSignalRunning(false);
    hideScriptDialog();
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

void HeadlessGenerator::showMessage(Message kind, const std::string& text) {
    if (hooks.onMessage)
        hooks.onMessage(kind, text);
}

void HeadlessGenerator::showMessage(const std::string& text) {
    if (hooks.onSoundcardMessage)
        hooks.onSoundcardMessage(text);
}

void HeadlessGenerator::processMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (hooks.onProcessMessages)
        hooks.onProcessMessages();
}

void HeadlessGenerator::sleepStep() {
    // Never sleeps: the renderer runs faster than real time.
    if (hooks.onSleepStep)
        hooks.onSleepStep();
}

void HeadlessGenerator::delayFinished(std::int64_t steps) {
    if (hooks.onDelayFinished)
        hooks.onDelayFinished(steps);
}

bool HeadlessGenerator::repeatAllowed() {
    return hooks.onRepeat ? hooks.onRepeat() : true;
}

} // namespace tovin
