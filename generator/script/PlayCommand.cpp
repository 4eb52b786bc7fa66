#include "PlayCommand.h"

#include "AlsaBackend.h"
#include "DeviceList.h"
#include "LevelReadout.h"
#include "NumberReaders.h"
#include "RenderOptions.h"
#include "ScriptLines.h"
#include "ScriptSource.h"
#include "StopSignals.h"
#include "TerminalProgress.h"
#include "WaveForms.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tovin {

namespace {

template <typename T> const T* choiceAt(const std::vector<T>& choices, int index) {
    return index >= 0 && index < static_cast<int>(choices.size()) ? &choices[static_cast<std::size_t>(index)]
                                                                  : nullptr;
}

class ScriptPlay : private HeadlessObserver {
public:
    // A script file is read ahead for its length only when the progress is shown; standard input
    // never is: it plays as it comes.
    ScriptPlay(const PlayOptions& options, ScriptSource& script, const StreamIdentity& identity)
        : m_options(options), m_identity(identity), m_script(script),
          m_progress(STDERR_FILENO, ::isatty(STDERR_FILENO) == 1 && !script.isStandardInput()
                                        ? script.knownSeconds(options.passes)
                                        : std::nullopt) {}

    int run() {
        HeadlessGenerator generator(m_options.settings, makeAlsaBackend(m_identity), *this);
        m_generator = &generator;
        QSocketNotifier stopNotes(stopSignalPipe(), QSocketNotifier::Read);
        QObject::connect(&stopNotes, &QSocketNotifier::activated, [this] { stopOnSignal(); });

        m_script.setWait([this](int fd) { return waitForInput(fd); });
        m_clock.start();
        m_script.play(generator);
        generator.stop();
        m_progress.clear();
        std::cerr << limitedSamplesNote(generator.core().limitedSamples());
        m_generator = nullptr;
        if (caughtStopSignal())
            return 128 + caughtStopSignal();
        return m_failed ? 1 : 0;
    }

private:
    // HeadlessObserver: the lines on standard output, the rest on standard error.
    bool inRealTime() const override { return true; }
    void lineShown(int, const PlayerFieldSlots& fields) override {
        m_levelNote = m_options.levels ? levelNote(fields) : std::string();
    }
    void lineStarted(const std::string& label) override {
        if (caughtStopSignal())
            return; // the way out of a stopped play plays no line
        m_progress.clear();
        std::cout << label << m_levelNote << std::endl;
        m_levelNote.clear();
    }
    void processedMessages() override { showProgress(); }
    void sleepStep() override { showProgress(); }
    bool repeatAllowed() override {
        // A pass that takes no time would be played over and over as fast as the loop goes, for ever.
        const bool tookTime = m_generator->passSounded() || m_pauseWaited;
        m_pauseWaited = false;
        if (m_options.passes == 0 && !tookTime) {
            fail("Das Skript wiederholt sich, ohne je zu klingen (kein tone, sweep oder delay vor "
                 "\"repeat\"); es wird beendet");
            return false;
        }
        return m_options.passes == 0 || ++m_passesPlayed < m_options.passes;
    }
    void message(ScriptHost::Message kind, const std::string& text) override {
        // What a stopped play runs into on its way out (the end of an input it stopped reading)
        // is not the script's fault.
        if (caughtStopSignal())
            return;
        if (kind == ScriptHost::Message::Pause) {
            pause(text);
            return;
        }
        fail(text);
    }
    void soundcardMessage(const std::string& text) override { fail(text); }
    void toneFieldError(const std::string& text) override {
        m_progress.clear();
        std::cerr << "tovinator: " << text << '\n';
    }

    // --levels: " (-20,0 dBFS, RMS -23,0 dBFS)" for a tone or sweep line, as the line sets the level
    // (and the ceiling of a calibration keeps it), with the meter's value when calibrated.
    std::string levelNote(const PlayerFieldSlots& fields) const {
        const std::string& keyword = fields.field(1);
        if (!m_generator || (keyword != "tone" && keyword != "sweep"))
            return {};
        const bool tone = keyword == "tone";
        const HeadlessSettings& s = m_options.settings;
        const auto frequency = [&](int n, ToneText field) -> double {
            try {
                return IntlStrToFloat(m_generator->frequencyText(fields.field(n)));
            } catch (const ConversionError&) {
                return IntlStrToFloat(designText(field));
            }
        };
        const ToneShape shape{s.waveForm, s.positiveOffset, s.signal.bandLimited,
                              m_generator->core().sampleRate(),
                              tone ? frequency(2, ToneText::fEdit)
                                   : std::min(frequency(2, ToneText::fInit), frequency(3, ToneText::fFinal))};
        const std::optional<int> highest =
            s.calibration ? tovin::highestLevel(*s.calibration, shape) : std::nullopt;
        const std::optional<int> level = levelAsTyped(fields.field(tone ? 6 : 7), highest);
        if (!level)
            return {};
        const LevelValues values = levelValues(*level, shape);
        std::string note = " (" + peakText(values) + ", " + rmsText(values);
        if (s.calibration)
            note += ", " + meterText(s.calibration->unit, meterValue(*s.calibration, *level, shape));
        return note + ")";
    }

    // Only while the script runs: not after its last line.
    void showProgress() {
        if (m_generator && m_generator->scriptDialogVisible())
            m_progress.update(playedSeconds());
    }

    double playedSeconds() const { return static_cast<double>(m_clock.elapsed() - m_pausedMs) / 1000.0; }

    void fail(const std::string& text) {
        m_failed = true;
        if (caughtStopSignal())
            return;
        m_progress.clear();
        std::cerr << "tovinator: " << text << '\n';
    }

    // The pause's message box: Enter on a terminal confirms it. Without one nobody could, so the
    // play goes on, as a render does.
    void pause(const std::string& text) {
        m_progress.clear();
        const bool canConfirm = !m_script.isStandardInput() && ::isatty(STDIN_FILENO) == 1;
        if (!canConfirm) {
            std::cerr << "tovinator: Hinweis: " << m_generator->lastLabel() << ": ohne Warten auf \"" << text
                      << "\"\n";
            return;
        }
        std::cerr << text << " [Eingabetaste]\n";
        QElapsedTimer paused;
        paused.start();
        waitForEnter();
        m_pausedMs += paused.elapsed();
        m_pauseWaited = true;
    }

    // The next part of a script on standard input: the event loop runs meanwhile, so the sound
    // queued so far plays on and a stop signal is taken at once. False when the play was stopped.
    bool waitForInput(int fd) {
        QSocketNotifier readable(fd, QSocketNotifier::Read);
        bool ready = false;
        QObject::connect(&readable, &QSocketNotifier::activated, [&] {
            ready = true;
            readable.setEnabled(false);
        });
        while (!ready && !caughtStopSignal()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            showProgress();
        }
        return !caughtStopSignal();
    }

    // Until a line on standard input, its end, or a stop signal (which the event loop then takes).
    static void waitForEnter() {
        for (;;) {
            std::array<pollfd, 2> fds{pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{stopSignalPipe(), POLLIN, 0}};
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents != 0)
                return;
            char c = 0;
            const ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || c == '\n')
                return;
        }
    }

    // Ctrl+C or SIGTERM: the sound stops (fading out with a ramp set) and the run ends, as with Cancel.
    void stopOnSignal() {
        drainStopSignalPipe();
        if (caughtStopSignal() && m_generator)
            m_generator->CancelClick();
    }

    const PlayOptions& m_options;
    const StreamIdentity& m_identity;
    ScriptSource& m_script;
    HeadlessGenerator* m_generator = nullptr;
    TerminalProgress m_progress;
    QElapsedTimer m_clock;
    qint64 m_pausedMs = 0;
    bool m_pauseWaited = false; // in this pass of the script
    std::string m_levelNote;    // of the line whose label comes next
    int m_passesPlayed = 0;
    bool m_failed = false;
};

} // namespace

HeadlessSettings headlessSettingsFrom(const StoredSettings& stored) {
    const std::string* bandwidth = choiceAt(bandwidthChoices(), stored.Fs);
    const std::string* buffers = choiceAt(bufferCountChoices(), stored.Buffers);
    const std::string* bufferSize = choiceAt(bufferSizeChoices(), stored.BufferSize);
    if (!bandwidth || !buffers || !bufferSize || !choiceAt(resolutionList().values, stored.SoundQ) ||
        !waveFormWithNumber(stored.WaveForm))
        return headlessSettingsFrom(StoredSettings{});
    HeadlessSettings settings;
    settings.bandwidth = *bandwidth;
    settings.buffers = *buffers;
    settings.bufferSize = *bufferSize;
    settings.soundQualityIndex = stored.SoundQ;
    settings.waveForm = stored.WaveForm;
    settings.positiveOffset = stored.PositiveOffset;
    settings.signal = stored.signal;
    settings.stereo = stored.Stereo;
    settings.gaplessScripts = stored.GaplessScripts;
    settings.concertPitch = stored.concertPitch();
    return settings;
}

std::string alsaDeviceFor(const std::string& name) {
    // The first item's earlier text stays accepted: command lines written with it still work.
    if (name == "Default Windows Device")
        return kDefaultAlsaDevice;
    return alsaNameFor(name, kDefaultDeviceItem, playbackDevices());
}

int runPlayCommand(int argc, char** argv, const StreamIdentity& identity) {
    const std::vector<std::string> args = commandArguments(argc, argv);
    if (asksForHelp(args)) {
        std::cout << playUsage();
        return 0;
    }
    std::unique_ptr<QCoreApplication> ownApp;
    if (!QCoreApplication::instance())
        ownApp = std::make_unique<QCoreApplication>(argc, argv);

    std::string error;
    std::optional<StoredSettings> stored;
    std::optional<PlayOptions> options = parsePlayOptions(
        args,
        [&stored] {
            stored = SettingsStore().read();
            return headlessSettingsFrom(stored.value_or(StoredSettings{}));
        },
        error);
    if (!options) {
        std::cerr << "tovinator: " << error << "\n" << playUsage();
        return 2;
    }
    if (!options->settings.device.empty())
        options->settings.device = alsaDeviceFor(options->settings.device);
    // The stored calibration of the device the play opens, its ceiling included.
    if (stored) {
        const std::string device =
            options->settings.device.empty() ? kDefaultAlsaDevice : options->settings.device;
        if (const Calibration* c = calibrationOf(stored->Calibrations, device))
            options->settings.calibration = *c;
    }
    ScriptSource script(options->scriptPath);
    if (!script.check(std::cerr))
        return 1;
    if (!catchStopSignals()) {
        std::cerr << "tovinator: " << std::strerror(errno) << '\n';
        return 1;
    }
    return ScriptPlay(*options, script, identity).run();
}

} // namespace tovin
