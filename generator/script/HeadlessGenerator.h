#pragma once

#include "Calibration.h"
#include "GeneratorCore.h"
#include "GeneratorView.h"
#include "MemoryToneFields.h"
#include "NoteNames.h"
#include "OutputChoices.h"
#include "ScriptHost.h"
#include "ScriptPlayer.h"

#include <QTimer>

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tovin {

// The output settings as the stored settings set them, by list text and item index.
struct HeadlessSettings {
    std::string bandwidth = bandwidthList().defaultText();   // FSList
    std::string buffers = bufferCountList().defaultText();   // Buffers
    std::string bufferSize = bufferSizeList().defaultText(); // BufferSizeEdit
    int soundQualityIndex = kDefaultResolutionIndex;         // cboSoundQuality: 0 = 8 bit, 1 = 16 bit
    int waveForm = kDefaultWaveIndex;                        // WaveForm: sine, square, triangular
    bool positiveOffset = false;                             // chkPositiveOffset
    std::string device;          // WaveDevice: an ALSA name; empty for the system's default
    SignalOptions signal;        // the clean-signal options (all off)
    StereoOptions stereo = {};   // the per-ear options (off: mono)
    bool gaplessScripts = false; // GaplessScripts: a script's lines as one stream
    // --notes: a note name in a script's frequency field ("A4", "C#5") is played as its frequency,
    // counted from `concertPitch` (--a4); without it a script is read as it stands.
    bool noteNames = false;
    double concertPitch = ConcertPitch::kStandard;
    // The output device's calibration (--play --use-settings): its ceiling holds, and --levels shows
    // the level in the meter's unit.
    std::optional<Calibration> calibration;
};

// What a render or a play notes on standard error after the run when noise samples had to be limited
// to full scale (so that none wraps around); empty when none was.
std::string limitedSamplesNote(std::int64_t limited);

// Who watches a headless generator: what it shows and where it waits, so the renderer, --play and
// the tests can follow a run or step in (a test can press Next at a chosen moment from
// processedMessages).
class HeadlessObserver {
public:
    virtual ~HeadlessObserver() = default;

    virtual void processedMessages() {} // after each pass of the message loop
    virtual void sleepStep() {}         // a delay step
    virtual void delayFinished(std::int64_t steps) { (void)steps; }
    virtual bool repeatAllowed() { return true; } // false ends the run at a "repeat" line
    virtual void message(ScriptHost::Message kind, const std::string& text) { (void)kind, (void)text; }
    virtual void soundcardMessage(const std::string& text) { (void)text; } // the output's message box
    virtual void toneFieldError(const std::string& text) { (void)text; }   // a handler's conversion error
    // A tone or sweep line switched on with a frequency field the bandwidth does not allow, so the
    // values of the last accepted tone play (FrequencyLimits.h); once per line of the script.
    // Written to standard error unless a watcher takes it.
    virtual void rejectedLine(const std::string& note);
    virtual void lineStarted(const std::string& label) { (void)label; } // the progress label's new text
    // Right before the label of line `line` shows: the line's fields.
    virtual void lineShown(int line, const PlayerFieldSlots& fields) { (void)line, (void)fields; }
    // A run heard through a sound card waits in real time: the wait for a tone sleeps until
    // something arrives and a delay step lasts 100 ms. A render never waits.
    virtual bool inRealTime() const { return false; }
};

// The generator without a window: tone fields in memory, the same core as the main window, and a
// progress dialog that is only a flag. Creating it runs the start-up steps that matter for the
// sound: the main window's creation with the given settings, then the frequency slider window's
// FSListChange. The renderer, --play (on the ALSA backend) and the tests drive the script player
// through it. Its output is the core's, with each switch-on watched for rejected frequencies.
class HeadlessGenerator : public GeneratorView, public ScriptHost, public ScriptOutput {
public:
    HeadlessGenerator(const HeadlessSettings& settings, std::unique_ptr<AudioBackend> backend,
                      HeadlessObserver& observer);

    void Runscript(const std::string& filename) { ScriptPlayer(*this, *this).Runscript(filename); }
    // A script that is not a file by name (standard input); `caption` names it.
    void Runscript(const std::string& caption, std::istream& script) {
        ScriptPlayer(*this, *this).Runscript(caption, script);
    }

    // The progress dialog's buttons.
    void NextClick();
    void CancelClick();

    MemoryToneFields& fields() { return m_fields; }
    GeneratorCore& core() { return *m_core; }
    bool mainWindowEnabled() const { return m_mainWindowEnabled; }
    const std::string& scriptCaption() const { return m_caption; }
    // The progress label's latest text. Earlier ones are kept only when asked for (tests), so a
    // script played a million times runs in the same memory as one played once.
    const std::string& lastLabel() const { return m_lastLabel; }
    void keepLabels(bool keep) { m_keepLabels = keep; }
    const std::vector<std::string>& labels() const { return m_labels; }
    // The script's pass so far switched a tone or sweep on or waited in a delay (asked at "repeat",
    // before the next pass begins).
    bool passSounded() const { return m_passSounded; }

    // ScriptOutput
    void switchOnOrOff() override;
    void stop() override { m_core->stop(); }
    bool signalRunning() const override { return m_core->signalRunning(); }
    void setSignalRunning(bool running) override { m_core->setSignalRunning(running); }
    ScriptStream* scriptStream() override { return m_core->scriptStream(); }

    // ScriptHost
    ToneFields& toneFields() override { return m_fields; }
    void setMainWindowEnabled(bool enabled) override { m_mainWindowEnabled = enabled; }
    void repaintMainWindow() override {}
    void showScriptDialog(const std::string& caption) override;
    void hideScriptDialog() override;
    bool scriptDialogVisible() const override { return m_dialogVisible; }
    void setScriptLabel(const std::string& text) override;
    void showMessage(Message kind, const std::string& text) override;
    void processMessages() override;
    void waitForMessages() override;
    void sleepStep() override;
    void delayFinished(std::int64_t steps) override;
    bool repeatAllowed() override;
    void lineStarted(int line) override { m_line = line; }
    void lineShown(int line, const PlayerFieldSlots& fields) override { m_observer.lineShown(line, fields); }
    std::string frequencyText(const std::string& text) const override;

    // GeneratorView
    std::string buffersText() const override { return m_settings.buffers; }
    std::string bufferSizeText() const override { return m_settings.bufferSize; }
    int soundQualityIndex() const override { return m_settings.soundQualityIndex; }
    void setOutputSettingsEnabled(bool) override {}
    void setLedRunning(bool) override {}
    void showMessage(const std::string& text) override;
    void endScript() override { hideScriptDialog(); }
    void showError(const std::string& text) override { m_observer.toneFieldError(text); }
    bool flashWhenFinished() const override { return false; }
    void runFlash() override {}
    bool freqSliderChecked() const override { return false; }
    void frequenciesChecked(std::int32_t fs) override;
    std::optional<std::int32_t> highestLevel() const override;

    const HeadlessSettings& settings() const { return m_settings; }

private:
    HeadlessSettings m_settings;
    HeadlessObserver& m_observer;
    MemoryToneFields m_fields;
    std::unique_ptr<GeneratorCore> m_core;
    bool m_mainWindowEnabled = true;
    bool m_dialogVisible = false;
    std::string m_caption;
    std::string m_lastLabel;
    bool m_keepLabels = false;
    std::vector<std::string> m_labels;
    int m_line = 0;
    // While a line switches on: the first field its recompute rejected (or whose right ear it
    // refused), and at which rate.
    bool m_switchingOn = false;
    std::optional<ToneText> m_rejected;
    std::optional<ToneText> m_rejectedRightEar;
    std::int32_t m_rejectedAt = 0;
    std::set<int> m_notedLines; // a repeated script notes each line once
    bool m_passSounded = false;
    QTimer m_wakeUp; // a real-time wait looks again at least this often
};

} // namespace tovin
