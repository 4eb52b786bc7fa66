#include "Renderer.h"

#include "HeadlessGenerator.h"
#include "OfflineSink.h"
#include "RenderOptions.h"
#include "WavWriter.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>

namespace tovin {

namespace {

// The samples of `steps` steps of 100 ms: steps x Fs / 10, halves to even, over the whole delay.
std::int64_t silenceSamples(std::int64_t steps, std::int32_t fs) {
    const std::int64_t tenths = steps * fs;
    std::int64_t samples = tenths / 10;
    const std::int64_t rest = tenths % 10;
    if (rest > 5 || (rest == 5 && samples % 2 != 0))
        ++samples;
    return samples;
}

// The largest data chunk a WAV file's 32-bit sizes can describe.
constexpr std::int64_t kMaxWavData = std::numeric_limits<std::uint32_t>::max() - 37;

class ScriptRender : private HeadlessObserver {
public:
    explicit ScriptRender(const RenderOptions& options) : m_options(options) {}

    int run() {
        HeadlessGenerator generator(
            m_options.settings,
            std::make_unique<OfflineSink>([this](const std::uint8_t* data, int size) { played(data, size); }),
            *this);
        m_generator = &generator;
        const int bits = m_options.settings.soundQualityIndex == 0 ? 8 : 16;
        m_fs = generator.core().state.Fs;
        m_bytesPerSample = bits / 8;
        try {
            m_wav = std::make_unique<WavWriter>(m_options.outputPath, m_fs, bits);
        } catch (const WavWriteError& e) {
            std::cerr << "tovinator: " << e.what() << '\n';
            return 1;
        }
        generator.Runscript(m_options.scriptPath);
        generator.stopsignal();
        try {
            m_wav->close();
        } catch (const WavWriteError& e) {
            fail(e.what());
        }
        m_generator = nullptr;
        return m_failed ? 1 : 0;
    }

private:
    // HeadlessObserver: what the run shows goes to stderr or ends the render; delays add silence.
    void message(ScriptHost::Message kind, const std::string& text) override {
        if (kind == ScriptHost::Message::Pause) {
            std::cerr << "tovinator: note: " << lastLabel() << ": not waiting for \"" << text << "\"\n";
            return;
        }
        fail(text);
    }
    void soundcardMessage(const std::string& text) override { fail(text); }
    void toneFieldError(const std::string& text) override { std::cerr << "tovinator: " << text << '\n'; }
    void sleepStep() override {
        ++m_delaySteps;
        // A delay longer than a WAV file can hold ends the render instead of running for ages.
        if (m_written + silenceSamples(m_delaySteps, m_fs) * m_bytesPerSample > kMaxWavData)
            stopRender("the WAV file would exceed its 4 GB limit");
    }
    void delayFinished(std::int64_t steps) override {
        m_delaySteps = 0;
        if (m_failed)
            return;
        appendSilence(silenceSamples(steps, m_fs));
    }
    bool repeatAllowed() override { return ++m_passesPlayed < m_options.passes; }

    std::string lastLabel() const {
        const auto& labels = m_generator->labels();
        return labels.empty() ? std::string() : labels.back();
    }

    void played(const std::uint8_t* data, int size) {
        if (m_failed)
            return;
        try {
            m_wav->append(data, size);
            m_written += size;
        } catch (const WavWriteError& e) {
            stopRender(e.what());
        }
    }

    void appendSilence(std::int64_t samples) {
        try {
            m_wav->appendSilence(samples);
            m_written = m_wav->dataBytes();
        } catch (const WavWriteError& e) {
            stopRender(e.what());
        }
    }

    void fail(const std::string& text) {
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
    HeadlessGenerator* m_generator = nullptr;
    std::unique_ptr<WavWriter> m_wav;
    std::int32_t m_fs = 0;
    int m_bytesPerSample = 2;
    std::int64_t m_written = 0;
    std::int64_t m_delaySteps = 0;
    int m_passesPlayed = 0;
    bool m_failed = false;
};

} // namespace

int runRenderCommand(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i)
        args.emplace_back(argv[i]);
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::cout << renderUsage();
            return 0;
        }
    }
    std::string error;
    const std::optional<RenderOptions> options = parseRenderOptions(args, error);
    if (!options) {
        std::cerr << "tovinator: " << error << "\n" << renderUsage();
        return 2;
    }
    // An unreadable script is found before anything is written.
    if (!std::ifstream(options->scriptPath, std::ios::binary)) {
        std::cerr << "tovinator: Cannot open file \"" << options->scriptPath << "\". " << std::strerror(errno)
                  << '\n';
        return 1;
    }

    std::unique_ptr<QCoreApplication> ownApp;
    if (!QCoreApplication::instance())
        ownApp = std::make_unique<QCoreApplication>(argc, argv);
    return ScriptRender(*options).run();
}

} // namespace tovin
