/*
 * Ties the tone fields' logic, the signal output, the audio device and the screen saver's lock
 * into one object that the window drives. Calls from the window go on to m_logic, m_output or
 * m_audioOut, while the audio output's notifications come back through callbacks into m_output and
 * m_screenSaver. The logic and the output share m_state, which holds the sample rate. In the other
 * direction the core passes errors and frequency checks on to the view, and positions to the
 * slider if one is attached.
 */
#include "GeneratorCore.h"

#include "NumberReaders.h"

#include "FrequencySliderLogic.h"
#include "MemoryToneFields.h"

namespace tovin {

// The callbacks reach m_output and m_screenSaver through this, not by reference to finished
// objects, because m_output itself needs m_audioOut to be constructed. They must therefore not run
// before the constructor is done.
GeneratorCore::GeneratorCore(ToneFields& fields, GeneratorView& view, std::unique_ptr<AudioBackend> backend,
                             std::vector<std::string> devices, ScreenSaverBus* screenSaverBus)
    : m_view(view), m_logic(m_state, fields, *this),
      m_audioOut(std::move(backend), std::move(devices),
                 AudioOut::Listener{fillHandler(),
                                    [this] {
                                        m_output.AudioOut1Start();
                                        // Asks the output after the start handler has run, so the
                                        // lock follows what the output then reports rather than
                                        // assuming that it plays.
                                        m_screenSaver.setOutputActive(m_audioOut.Active());
                                    },
                                    // The output is no longer active when its stop arrives: released before
                                    // the finish flash.
                                    [this] {
                                        m_screenSaver.setOutputActive(false);
                                        m_output.AudioOut1Stop();
                                    },
                                    [this] { m_output.soundQueued(); }}),
      m_output(m_state, fields, m_logic, m_audioOut, view),
      m_screenSaver(screenSaverBus, "Tovin Generator", "Ton wird abgespielt") {}

GeneratorCore::~GeneratorCore() {
    // The notifications of a last stop must not reach a view that is going away.
    m_audioOut.OnStart = nullptr;
    m_audioOut.OnStop = nullptr;
    m_audioOut.OnSoundQueued = nullptr;
    // Stopping in the destructor's body means that the members the fill handler uses still exist,
    // whatever order they are destroyed in afterwards.
    m_audioOut.StopAtOnce();
}

// The size goes through by reference, so a change AudioOut1FillBuffer makes to it reaches the
// caller. The constructor and wrapFill both take the handler from here, which keeps the plain and
// the wrapped path the same.
AudioOut::FillHandler GeneratorCore::fillHandler() {
    return [this](std::uint8_t* buffer, int& size) { return m_output.AudioOut1FillBuffer(buffer, size); };
}

void GeneratorCore::bindFields(MemoryToneFields& fields) {
    fields.bind(&m_logic);
}

void GeneratorCore::switchOnOrOff() {
    m_output.OnButtonClick();
}

void GeneratorCore::stop() {
    m_output.stopsignal();
}

void GeneratorCore::scriptNext() {
    m_output.scriptNext();
}

void GeneratorCore::scriptCancel() {
    m_output.scriptCancel();
}

bool GeneratorCore::signalRunning() const {
    return m_output.SignalRunning();
}

void GeneratorCore::setSignalRunning(bool running) {
    m_output.setSignalRunning(running);
}

// Counts a held stream as playing, unlike outputActive.
bool GeneratorCore::playing() const {
    return m_audioOut.Active();
}

void GeneratorCore::setNoiseSeed(std::uint64_t seed) {
    m_output.setNoiseSeed(seed);
}

std::int64_t GeneratorCore::limitedSamples() const {
    return m_output.limitedSamples();
}

void GeneratorCore::setGaplessScripts(bool on) {
    m_output.setGaplessScripts(on);
}

bool GeneratorCore::gaplessScripts() const {
    return m_output.gaplessScripts();
}

ScriptStream* GeneratorCore::scriptStream() {
    return m_output.scriptStream();
}

void GeneratorCore::applyOutputSettingsAtCreation() {
    m_output.applyOutputSettingsAtCreation();
}

void GeneratorCore::bandwidthChosen() {
    m_output.FSListChange();
}

void GeneratorCore::resolutionChosen() {
    m_output.cboSoundQualityChange();
}

void GeneratorCore::deviceChosen(int device) {
    m_audioOut.setWaveDevice(device);
}

std::int32_t GeneratorCore::sampleRate() const {
    return m_state.Fs;
}

void GeneratorCore::toneTextChanged(ToneText field) {
    m_logic.textChanged(field);
}

void GeneratorCore::toneBoxClicked(ToneCheck box) {
    m_logic.clicked(box);
}

void GeneratorCore::toneFieldsLeft() {
    m_logic.fEditExit();
}

void GeneratorCore::amplitudeLeft() {
    m_logic.AmplitudeExit();
}

void GeneratorCore::pageChanging() {
    m_logic.SignalTypeChanging();
}

void GeneratorCore::guarded(const std::function<void()>& handler) {
    m_logic.runGuarded(handler);
}

void GeneratorCore::setScreenSaverOptionChecked(bool checked) {
    m_screenSaver.setOptionChecked(checked);
}

void GeneratorCore::attachSlider(FrequencySliderDisplay* slider) {
    m_output.attachSlider(slider);
}

void GeneratorCore::setPlaybackTap(PlaybackTap* tap) {
    m_audioOut.setTap(tap);
}

// The wrapper always goes around a new plain handler, not around the one now installed. Setting A
// and then B thus leaves only B in the path, and an empty wrapper restores the direct fill.
void GeneratorCore::wrapFill(FillWrapper wrapper) {
    if (!wrapper) {
        m_audioOut.OnFillBuffer = fillHandler();
        return;
    }
    m_audioOut.OnFillBuffer = [wrapper = std::move(wrapper), fill = fillHandler()](
                                  std::uint8_t* buffer, int& size) { return wrapper(fill, buffer, size); };
}

void GeneratorCore::setWaveDevice(int device) {
    m_audioOut.setWaveDevice(device);
}

bool GeneratorCore::outputActive() const {
    // A held stream plays a line that is over for the fields: the next line's values never cut it.
    return m_audioOut.Active() && !m_audioOut.isHeld();
}

void GeneratorCore::stopsignal() {
    m_output.stopsignal();
}

bool GeneratorCore::freqSliderChecked() const {
    return m_view.freqSliderChecked();
}

// Without an attached slider the position is dropped.
void GeneratorCore::setSliderPosition(int position) {
    if (FrequencySliderDisplay* slider = m_output.slider())
        slider->setSliderPosition(position);
}

// Takes the amplitude through its text handler again when the ceiling has sunk below it: with a
// ceiling of 80, a text of 90 is handled again and 80 is left alone. Without a ceiling nothing
// happens.
void GeneratorCore::levelLimitChanged() {
    const std::optional<std::int32_t> highest = m_view.highestLevel();
    if (!highest)
        return;
    // Only a level above the ceiling: a text the handler cannot read is reported when it is typed,
    // not again whenever the tone changes.
    try {
        if (StrToIntStrict(m_logic.fields().text(ToneText::Amplitude)) <= *highest)
            return;
    } catch (const ConversionError&) {
        return;
    }
    // Outside the try block, so that a ConversionError from the handler itself is not swallowed
    // here.
    toneTextChanged(ToneText::Amplitude);
}

void GeneratorCore::showError(const std::string& message) {
    m_view.showError(message);
}

void GeneratorCore::frequenciesChecked(std::int32_t fs) {
    m_view.frequenciesChecked(fs);
}

} // namespace tovin
