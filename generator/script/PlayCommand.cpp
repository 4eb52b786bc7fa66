#include "PlayCommand.h"

#include "AlsaBackend.h"
#include "DeviceList.h"
#include "RenderOptions.h"
#include "ScriptSource.h"
#include "TerminalProgress.h"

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

// The signals that stop a play, noted through a pipe that the event loop watches: a handler may
// do no more than write to it.
int g_signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t g_stopSignal = 0; // the first stop signal, for what cannot wait for the loop

extern "C" void noteStopSignal(int signal) {
    const int saved = errno;
    if (!g_stopSignal)
        g_stopSignal = signal;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &number, 1);
    errno = saved;
}

bool catchStopSignals() {
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

template <typename T> const T* choiceAt(const std::vector<T>& choices, int index) {
    return index >= 0 && index < static_cast<int>(choices.size()) ? &choices[static_cast<std::size_t>(index)]
                                                                  : nullptr;
}

class ScriptPlay : private HeadlessObserver {
public:
    // The script is read ahead for its length only when the progress is shown.
    ScriptPlay(const PlayOptions& options, ScriptSource& script)
        : m_options(options), m_script(script),
          m_progress(STDERR_FILENO,
                     ::isatty(STDERR_FILENO) == 1 ? script.knownSeconds(options.passes) : std::nullopt) {}

    int run() {
        HeadlessGenerator generator(m_options.settings, makeAlsaBackend(), *this);
        m_generator = &generator;
        QSocketNotifier stopNotes(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&stopNotes, &QSocketNotifier::activated, [this] { stopOnSignal(); });

        m_script.setStopCheck([] { return g_stopSignal != 0; });
        m_clock.start();
        m_script.play(generator);
        generator.stop();
        m_progress.clear();
        m_generator = nullptr;
        if (g_stopSignal)
            return 128 + g_stopSignal;
        return m_failed ? 1 : 0;
    }

private:
    // HeadlessObserver: the lines on standard output, the rest on standard error.
    bool inRealTime() const override { return true; }
    void lineStarted(const std::string& label) override {
        if (g_stopSignal)
            return; // the way out of a stopped play plays no line
        m_progress.clear();
        std::cout << label << std::endl;
    }
    void processedMessages() override { showProgress(); }
    void sleepStep() override { showProgress(); }
    bool repeatAllowed() override { return m_options.passes == 0 || ++m_passesPlayed < m_options.passes; }
    void message(ScriptHost::Message kind, const std::string& text) override {
        // What a stopped play runs into on its way out (the end of an input it stopped reading)
        // is not the script's fault.
        if (g_stopSignal)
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

    // Only while the script runs: not after its last line.
    void showProgress() {
        if (m_generator && m_generator->scriptDialogVisible())
            m_progress.update(playedSeconds());
    }

    double playedSeconds() const { return static_cast<double>(m_clock.elapsed() - m_pausedMs) / 1000.0; }

    void fail(const std::string& text) {
        m_failed = true;
        if (g_stopSignal)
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
    }

    // Until a line on standard input, its end, or a stop signal (which the event loop then takes).
    static void waitForEnter() {
        for (;;) {
            std::array<pollfd, 2> fds{pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{g_signalPipe[0], POLLIN, 0}};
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
        unsigned char number = 0;
        while (::read(g_signalPipe[0], &number, 1) == 1) {
        }
        if (g_stopSignal && m_generator)
            m_generator->CancelClick();
    }

    const PlayOptions& m_options;
    ScriptSource& m_script;
    HeadlessGenerator* m_generator = nullptr;
    TerminalProgress m_progress;
    QElapsedTimer m_clock;
    qint64 m_pausedMs = 0;
    int m_passesPlayed = 0;
    bool m_failed = false;
};

} // namespace

HeadlessSettings headlessSettingsFrom(const StoredSettings& stored) {
    const std::string* bandwidth = choiceAt(bandwidthChoices(), stored.Fs);
    const std::string* buffers = choiceAt(bufferCountChoices(), stored.Buffers);
    const std::string* bufferSize = choiceAt(bufferSizeChoices(), stored.BufferSize);
    if (!bandwidth || !buffers || !bufferSize || stored.SoundQ < 0 || stored.SoundQ > 1 ||
        stored.WaveForm < 0 || stored.WaveForm > 2)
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
    return settings;
}

std::string alsaDeviceFor(const std::string& name) {
    // The first item's earlier text stays accepted: command lines written with it still work.
    if (name == kDefaultDeviceItem || name == "Default Windows Device")
        return kDefaultAlsaDevice;
    for (const PlaybackDevice& device : playbackDevices()) {
        if (device.description == name)
            return device.alsaName;
    }
    return name;
}

int runPlayCommand(int argc, char** argv) {
    const std::vector<std::string> args = commandArguments(argc, argv);
    if (asksForHelp(args)) {
        std::cout << playUsage();
        return 0;
    }
    std::unique_ptr<QCoreApplication> ownApp;
    if (!QCoreApplication::instance())
        ownApp = std::make_unique<QCoreApplication>(argc, argv);

    std::string error;
    std::optional<PlayOptions> options = parsePlayOptions(
        args,
        [] {
            const std::optional<StoredSettings> stored = SettingsStore().read();
            return headlessSettingsFrom(stored.value_or(StoredSettings{}));
        },
        error);
    if (!options) {
        std::cerr << "tovinator: " << error << "\n" << playUsage();
        return 2;
    }
    if (!options->settings.device.empty())
        options->settings.device = alsaDeviceFor(options->settings.device);
    ScriptSource script(options->scriptPath);
    if (!script.check(std::cerr))
        return 1;
    if (!catchStopSignals()) {
        std::cerr << "tovinator: " << std::strerror(errno) << '\n';
        return 1;
    }
    return ScriptPlay(*options, script).run();
}

} // namespace tovin
