#include "Renderer.h"

#include "HeadlessGenerator.h"
#include "OfflineSink.h"
#include "OutputFile.h"
#include "RenderOptions.h"
#include "ScriptSource.h"
#include "ScriptStream.h"
#include "Spectrogram.h"
#include "TemporaryFiles.h"
#include "TerminalProgress.h"
#include "WavWriter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovin {

namespace {

// The samples of `steps` steps of 100 ms, as a gapless play writes them into its stream.
std::int64_t silenceSamples(std::int64_t steps, std::int32_t fs) {
    return delaySilenceSamples(steps, fs);
}

// What a render ends with when the reader of its standard output has gone away: the status of a
// process ended by SIGPIPE, as a shell shows it.
constexpr int kReaderGoneStatus = 128 + SIGPIPE;

// The largest data chunk a WAV file's 32-bit sizes can describe.
constexpr std::int64_t kMaxWavData = std::numeric_limits<std::uint32_t>::max() - 37;

// The name of standard output as the render's output.
constexpr const char* kStandardOutput = "-";

// A descriptor of its own for standard output, which the writer closes when it is done.
int standardOutput() {
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
        throw WavWriteError("Cannot write to file \"-\". " + std::string(std::strerror(errno)), errno);
    return fd;
}

class ScriptRender : private HeadlessObserver {
public:
    ScriptRender(const RenderOptions& options, ScriptSource& script) : m_options(options), m_script(script) {}

    int run() {
        // A render writes the lines back to back and a delay as its exact silence: it is gapless
        // whether asked or not, and --gapless changes no byte of it.
        HeadlessSettings settings = m_options.settings;
        settings.gaplessScripts = false;
        HeadlessGenerator generator(
            settings,
            std::make_unique<OfflineSink>([this](const std::uint8_t* data, int size) { played(data, size); }),
            *this);
        m_generator = &generator;
        m_fs = generator.core().sampleRate();
        // A frame of every channel: silence and progress count frames.
        m_pcm = PcmFormat(resolutionEncoding(m_options.settings.soundQualityIndex),
                          m_options.settings.stereo.channels());
        const SampleEncoding encoding = m_pcm.encoding();
        m_channels = m_pcm.channels();
        m_bytesPerSample = m_pcm.frameBytes();
        if (!m_options.spectrogramPath.empty())
            m_picture = std::make_unique<Spectrogram>(m_fs);
        // Written beside the target and put in its place at the end, so that an existing file
        // is replaced only by a finished render.
        std::unique_ptr<OutputFile> output;
        try {
            if (m_options.outputPath == kStandardOutput) {
                // Standard output is written as it is: a pipe gets a stream.
                m_wav = std::make_unique<WavWriter>(standardOutput(), m_options.outputPath, m_fs, encoding,
                                                    m_channels);
            } else {
                output = std::make_unique<OutputFile>(m_options.outputPath);
                m_wav = std::make_unique<WavWriter>(output->takeDescriptor(), m_options.outputPath, m_fs,
                                                    encoding, m_channels);
            }
        } catch (const WavWriteError& e) {
            if (e.error() == EPIPE)
                return kReaderGoneStatus;
            std::cerr << "tovinator: " << e.what() << '\n';
            return 1;
        }
        // A script file is read ahead for its length only when the progress is shown; standard
        // input never is: it plays as it comes.
        TerminalProgress progress(STDERR_FILENO, ::isatty(STDERR_FILENO) == 1 && !m_script.isStandardInput()
                                                     ? m_script.knownSeconds(m_options.passes)
                                                     : std::nullopt);
        m_progress = &progress;
        m_script.play(generator);
        generator.stop();
        // Whatever ended the run, the file holds a valid WAV of what was played: keep it.
        try {
            m_wav->close();
            if (output)
                output->commit();
        } catch (const WavWriteError& e) {
            fail(e.what());
        }
        m_progress = nullptr;
        std::cerr << limitedSamplesNote(generator.core().limitedSamples());
        writePicture();
        m_generator = nullptr;
        if (m_readerGone)
            return kReaderGoneStatus;
        return m_failed ? 1 : 0;
    }

private:
    // HeadlessObserver: what the run shows goes to stderr or ends the render; delays add silence.
    void message(ScriptHost::Message kind, const std::string& text) override {
        if (kind == ScriptHost::Message::Pause) {
            clearProgress();
            std::cerr << "tovinator: Hinweis: " << lastLabel() << ": ohne Warten auf \"" << text << "\"\n";
            return;
        }
        fail(text);
    }
    void soundcardMessage(const std::string& text) override { fail(text); }
    void toneFieldError(const std::string& text) override {
        clearProgress();
        std::cerr << "tovinator: " << text << '\n';
    }
    void sleepStep() override {
        ++m_delaySteps;
        // A delay longer than a WAV file can hold ends the render instead of running for ages.
        if (m_written + silenceSamples(m_delaySteps, m_fs) * m_bytesPerSample > kMaxWavData)
            stopRender("Die WAV-Datei würde ihre Grenze von 4 GB überschreiten");
    }
    void delayFinished(std::int64_t steps) override {
        m_delaySteps = 0;
        if (m_failed)
            return;
        appendSilence(silenceSamples(steps, m_fs));
    }
    bool repeatAllowed() override { return ++m_passesPlayed < m_options.passes; }

    std::string lastLabel() const { return m_generator->lastLabel(); }

    void played(const std::uint8_t* data, int size) {
        if (m_failed)
            return;
        try {
            m_wav->append(data, size);
            m_written += size;
            showProgress();
            if (m_picture)
                m_picture->addPcm(data, size, m_pcm);
        } catch (const WavWriteError& e) {
            writeFailed(e);
        }
    }

    void appendSilence(std::int64_t samples) {
        try {
            m_wav->appendSilence(samples);
            m_written = m_wav->dataBytes();
            showProgress();
            if (m_picture)
                m_picture->addSilence(samples);
        } catch (const WavWriteError& e) {
            writeFailed(e);
        }
    }

    // A reader of standard output that has gone away ends the render without a word, as a
    // pipeline's writer ends; any other failure is told.
    void writeFailed(const WavWriteError& e) {
        if (e.error() == EPIPE && m_options.outputPath == kStandardOutput) {
            m_readerGone = true;
            m_failed = true;
            m_generator->CancelClick();
            return;
        }
        stopRender(e.what());
    }

    void showProgress() {
        if (m_progress)
            m_progress->update(static_cast<double>(m_written / m_bytesPerSample) / m_fs);
    }
    void clearProgress() {
        if (m_progress)
            m_progress->clear();
    }

    // The spectrogram of whatever was played, also when the run ended with an error.
    void writePicture() {
        if (!m_picture)
            return;
        m_picture->finish();
        const QString path = QString::fromStdString(m_options.spectrogramPath);
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            fail("Cannot write file \"" + m_options.spectrogramPath +
                 "\". No picture can be drawn without a graphical application object");
            return;
        }
        const QString title = QFileInfo(QString::fromStdString(m_options.scriptPath)).fileName();
        if (m_options.spectrogramPath == kStandardOutput) {
            writePictureToStandardOutput(spectrogramPng(*m_picture, title));
            return;
        }
        QString error;
        if (!writeSpectrogramPng(*m_picture, title, path, error))
            fail(error.toStdString());
    }

    // "-" as the picture: the PNG on standard output (the WAV went to a file).
    void writePictureToStandardOutput(const QByteArray& png) {
        if (png.isEmpty()) {
            fail("Cannot write file \"-\". The picture could not be written");
            return;
        }
        qsizetype done = 0;
        while (done < png.size()) {
            const ssize_t n =
                ::write(STDOUT_FILENO, png.constData() + done, static_cast<std::size_t>(png.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                if (errno == EPIPE)
                    m_readerGone = true; // as for the WAV: without a word
                else
                    fail("Cannot write to file \"-\". " + std::string(std::strerror(errno)));
                return;
            }
            done += n;
        }
    }

    void fail(const std::string& text) {
        clearProgress();
        std::cerr << "tovinator: " << text << '\n';
        m_failed = true;
    }

    // Ends the run as Cancel would: the current wait ends and the player stops.
    void stopRender(const std::string& text) {
        if (!m_failed)
            fail(text);
        m_generator->CancelClick();
    }

    const RenderOptions& m_options;
    ScriptSource& m_script;
    HeadlessGenerator* m_generator = nullptr;
    TerminalProgress* m_progress = nullptr;
    bool m_readerGone = false;
    std::unique_ptr<WavWriter> m_wav;
    std::unique_ptr<Spectrogram> m_picture;
    std::int32_t m_fs = 0;
    int m_channels = 1;
    PcmFormat m_pcm;
    int m_bytesPerSample = 2;
    std::int64_t m_written = 0;
    std::int64_t m_delaySteps = 0;
    int m_passesPlayed = 0;
    bool m_failed = false;
};

// The file an output names, when it exists: by its name (through any links), or standard output
// for "-".
std::optional<struct stat> existingFile(const std::string& output) {
    struct stat file {};
    const int found =
        output == kStandardOutput ? ::fstat(STDOUT_FILENO, &file) : ::stat(output.c_str(), &file);
    return found == 0 ? std::optional<struct stat>(file) : std::nullopt;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The name a file that does not exist yet will have: links followed as far as they go (a link to a
// file not yet written names that file), the rest made absolute.
std::string eventualName(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path current(path);
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(current, ec)); ++hops) {
        const fs::path to = fs::read_symlink(current, ec);
        if (ec)
            break;
        current = to.is_absolute() ? to : current.parent_path() / to;
    }
    return fs::weakly_canonical(current, ec).string();
}

// Two outputs that would write the same file, whatever names them.
bool sameOutput(const std::string& a, const std::string& b) {
    if (a == kStandardOutput || b == kStandardOutput) {
        const std::optional<struct stat> fileA = existingFile(a), fileB = existingFile(b);
        return a == b || (fileA && fileB && S_ISREG(fileA->st_mode) && sameFile(*fileA, *fileB));
    }
    const std::optional<struct stat> fileA = existingFile(a), fileB = existingFile(b);
    if (fileA && fileB)
        return sameFile(*fileA, *fileB);
    return eventualName(a) == eventualName(b);
}

// The output would replace the script itself (under any name, a link, or standard output that is
// the script's file). A script that is no regular file (standard input from a pipe) has nothing to
// replace.
bool replacesScript(const std::string& output, const ScriptSource& script) {
    if (!script.isRegularFile())
        return false;
    const std::optional<struct stat> file = existingFile(output);
    return file && sameFile(*file, script.identity());
}

} // namespace

int runRenderCommand(int argc, char** argv) {
    const std::vector<std::string> args = commandArguments(argc, argv);
    if (asksForHelp(args)) {
        std::cout << renderUsage();
        return 0;
    }
    std::string error;
    const std::optional<RenderOptions> options = parseRenderOptions(args, error);
    if (!options) {
        std::cerr << "tovinator: " << error << "\n" << renderUsage();
        return 2;
    }
    const bool toStandardOutput = options->outputPath == kStandardOutput;
    // Sound data would garble a terminal; it is meant for a pipe or a file.
    if (toStandardOutput && ::isatty(STDOUT_FILENO) == 1) {
        std::cerr << "tovinator: Die WAV-Daten werden nicht auf ein Terminal geschrieben; bitte in eine "
                     "Datei oder an ein Programm umleiten\n";
        return 2;
    }
    // An unreadable script is found before anything is written.
    ScriptSource script(options->scriptPath);
    if (!script.check(std::cerr))
        return 1;
    if (replacesScript(options->outputPath, script)) {
        std::cerr << "tovinator: Die Ausgabedatei \"" << options->outputPath
                  << "\" ist das Skript selbst; es wurde nichts geschrieben\n";
        return 2;
    }
    // The picture may replace neither the script nor the sound.
    if (!options->spectrogramPath.empty() && (replacesScript(options->spectrogramPath, script) ||
                                              sameOutput(options->spectrogramPath, options->outputPath))) {
        std::cerr << "tovinator: Das Bild \"" << options->spectrogramPath
                  << "\" würde das Skript oder die WAV-Datei ersetzen; es wurde nichts geschrieben\n";
        return 2;
    }
    if (options->spectrogramPath == kStandardOutput && ::isatty(STDOUT_FILENO) == 1) {
        std::cerr << "tovinator: Das Bild wird nicht auf ein Terminal geschrieben; bitte in eine Datei "
                     "oder an ein Programm umleiten\n";
        return 2;
    }
    // Past a file-size limit a write fails with EFBIG and is reported like any other write error,
    // instead of the signal ending the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ctrl+C, a kill or a closed terminal must not leave a half-written temporary file beside the
    // output: it is removed, and the render ends with the status shells expect for the signal.
    endOnSignalsRemovingTemporaryFiles();

    std::unique_ptr<QCoreApplication> ownApp;
    if (!QCoreApplication::instance() && !options->spectrogramPath.empty()) {
        // The picture's labels need fonts, and so an application of the graphical kind: on the
        // offscreen platform it needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ownApp = std::make_unique<QGuiApplication>(argc, argv);
    }
    if (!QCoreApplication::instance())
        ownApp = std::make_unique<QCoreApplication>(argc, argv);
    return ScriptRender(*options, script).run();
}

} // namespace tovin
