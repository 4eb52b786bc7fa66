/*
 * Carries out the three measuring commands: writing the sweep as a WAV file, analysing a recording
 * of it, or playing and recording it live. runMeasureCommand settles everything that can fail
 * cheaply first (options, clashing file names, the reference) and then hands a checked
 * MeasureOptions to one worker function. The live and the file path both end in writeResults,
 * which prints the summary and writes the CSV files and the picture. Errors travel upwards as exit
 * statuses: 1 through failWith, 2 for a bad command line, 128 plus the signal number after a stop.
 */
#include "MeasureCommands.h"

#include "AlsaBackend.h"
#include "DeviceList.h"
#include "LiveMeasurement.h"
#include "MeasureOptions.h"
#include "MeasurementReport.h"
#include "MemoryBudget.h"
#include "OutputFile.h"
#include "RecordingFile.h"
#include "RenderOptions.h"
#include "ResponsePicture.h"
#include "SafeFile.h"
#include "StopSignals.h"
#include "TerminalProgress.h"
#include "WavWriter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace tovin {

namespace {

// What a user writes for the default capture device, as the dialog's list shows it.
constexpr const char* kDefaultCaptureItem = "Standard-Aufnahmegerät";

// Gives back the exit status along with printing, so a caller can leave with `return
// failWith(...)`. Command-line mistakes do not come through here, as they end with 2.
int failWith(const std::string& text) {
    std::cerr << "tovinator: " << text << '\n';
    return 1;
}

// weakly_canonical resolves links and ".." in the part of a path that exists and accepts a missing
// rest, so an output that has yet to be created can be compared too. With the error code, a failed
// lookup gives an empty path instead of an exception.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

// No output may replace another one or the recording.
std::optional<std::string> clashingFiles(const MeasureOptions& o) {
    std::vector<std::string> files{o.outputPath};
    for (const std::string* extra : {&o.plotPath, &o.distortionPath})
        if (!extra->empty())
            files.push_back(*extra);
    // Checks each output against the inputs and against the outputs before it (j < i), so every
    // pair is compared once: three outputs make the pairs 1-0, 2-0 and 2-1.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!o.recordingPath.empty() && sameFile(files[i], o.recordingPath))
            return "Die Ausgabedatei \"" + files[i] +
                   "\" ist die Aufnahme selbst; es wurde nichts geschrieben";
        if (!o.referencePath.empty() && sameFile(files[i], o.referencePath))
            return "Die Ausgabedatei \"" + files[i] +
                   "\" ist die Referenz selbst; es wurde nichts geschrieben";
        for (std::size_t j = 0; j < i; ++j)
            if (sameFile(files[i], files[j]))
                return "Zwei Ausgaben in dieselbe Datei \"" + files[i] + "\"; es wurde nichts geschrieben";
    }
    return std::nullopt;
}

// Gives null when an application already exists, which then stays with its owner. Otherwise the
// caller must keep the result alive while Qt is in use. `argc` is a reference because Qt goes on
// referring to it for the application's whole life.
std::unique_ptr<QCoreApplication> applicationFor(const MeasureOptions& options, int& argc, char** argv) {
    if (QCoreApplication::instance())
        return nullptr;
    if (!options.plotPath.empty()) {
        // The picture's labels need fonts, and so an application of the graphical kind: on the
        // offscreen platform it needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The constructor chooses the platform plugin, so the variable has to be set before this
        // line.
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

// The response and what goes with it, written; the summary on standard output.
int writeResults(FrequencyResponse response, const MeasureOptions& options,
                 const std::optional<ReferenceCurve>& reference) {
    if (reference) {
        response.divideBy(*reference);
        // Dividing can leave nothing where the two curves do not overlap. front() and back()
        // further down need at least one frequency, so this ends the run before anything is
        // printed or written.
        if (response.frequencies.empty())
            return failWith("Die Referenz \"" + options.referencePath +
                            "\" überdeckt keine Frequenz der Messung");
    }
    std::cout << measurementSummary(response);
    try {
        // The files are written one after the other: if the distortion file fails, the response
        // CSV is already in place although the status is 1.
        replaceFile(options.outputPath, responseCsv(response, responseCsvTitle(response)));
        if (!options.distortionPath.empty())
            replaceFile(options.distortionPath, distortionCsv(response, distortionCsvTitle(response)));
    } catch (const FileError& e) {
        return failWith(e.what());
    }
    if (!options.plotPath.empty()) {
        // A live measurement has no recording file, so its picture is titled with the name of the
        // CSV.
        const QString title =
            QFileInfo(QString::fromStdString(options.recordingPath.empty() ? options.outputPath
                                                                           : options.recordingPath))
                .fileName();
        QString error;
        if (!writeResponsePng(response, options.smoothing, title, QString::fromStdString(options.plotPath),
                              error))
            return failWith(error.toStdString());
    }
    std::cout << "Frequenzgang: " << options.outputPath << " (" << response.frequencies.size() << " Punkte, "
              << germanNumber(response.frequencies.front(), 0) << " Hz bis "
              << germanNumber(response.frequencies.back(), 0) << " Hz)\n";
    return 0;
}

int writeStimulus(const MeasureOptions& options) {
    const SweepStimulus stimulus(options.sweep);
    try {
        OutputFile file(options.outputPath);
        WavWriter wav(file.takeDescriptor(), options.outputPath, stimulus.sampleRate(),
                      encodingInfo(options.sweep.encoding).bits);
        const std::vector<std::uint8_t> pcm = stimulus.pcm();
        wav.append(pcm.data(), static_cast<int>(pcm.size()));
        wav.close();
        // Reached only when append() and close() have not thrown, so a WavWriteError leaves the
        // output uncommitted.
        file.commit();
    } catch (const WavWriteError& e) {
        return failWith(e.what());
    }
    // A double, so that the divisions below keep their fraction: 22050 frames at 44100 are 0.5 s,
    // not 0.
    const double rate = stimulus.sampleRate();
    std::cout << "Stimulus: " << options.outputPath << ", " << germanNumber(stimulus.totalFrames() / rate, 1)
              << " s bei " << stimulus.sampleRate()
              << " Abtastwerten/s: " << germanNumber(stimulus.leadInFrames() / rate, 1) << " s Stille, "
              << options.sweep.seconds << " s Sweep von " << germanNumber(stimulus.startFrequency(), 1)
              << " Hz bis " << germanNumber(stimulus.endFrequency(), 0) << " Hz, "
              << germanNumber(stimulus.tailFrames() / rate, 1) << " s Stille\n";
    return 0;
}

// Takes its own copy of the options, because the recording may set the sweep's sample rate.
int analyseFile(MeasureOptions options, const std::optional<ReferenceCurve>& reference) {
    std::optional<RecordingFile> file;
    try {
        file.emplace(options.recordingPath);
    } catch (const std::runtime_error& e) {
        return failWith(e.what());
    }
    // The sweep must be rebuilt at the rate it was recorded with. A 48000 Hz file without
    // --bandwidth is analysed with a 48000 Hz sweep; with --bandwidth 22050 the sweep stays at
    // 44100 Hz, whatever the file says.
    if (!options.bandwidthGiven)
        options.sweep.sampleRate = file->sampleRate();
    // Counted after the sample rate is settled, since the sweep's length is taken from these
    // settings, and before firstChannel() loads the samples. The recording adds 8 bytes per frame
    // to the analysis: a million frames add 8,000,000 bytes.
    const std::uint64_t needed = analysisBytes(file->frames(), SweepStimulus::sweepFramesFor(options.sweep)) +
                                 8 * static_cast<std::uint64_t>(file->frames());
    if (const auto refusal = memoryRefusal(needed, availableMemoryBytes()))
        return failWith(*refusal);
    Recording recording;
    recording.sampleRate = file->sampleRate();
    recording.clipLevel = file->layout().largestValue();
    try {
        recording.samples = file->firstChannel();
    } catch (const std::runtime_error& e) {
        return failWith(e.what());
    }
    const AnalysisOutcome outcome = analyseRecording(recording, SweepStimulus(options.sweep));
    if (!outcome.response)
        return failWith(outcome.refusal + "; es wurde nichts geschrieben");
    return writeResults(*outcome.response, options, reference);
}

int measureLive(MeasureOptions options, const std::optional<ReferenceCurve>& reference,
                const StreamIdentity& identity) {
    options.device = alsaNameFor(options.device, kDefaultDeviceItem, playbackDevices());
    options.capture = alsaNameFor(options.capture, kDefaultCaptureItem, captureDevices());
    // Caught before the measurement starts, so that Ctrl+C during the sweep arrives as a note in
    // the pipe watched below instead of ending the process at once.
    if (!catchStopSignals())
        return failWith(std::strerror(errno));
    // The factory holds its own copy of `identity`, so it can be called later without relying on
    // the caller's reference.
    LiveMeasurement measurement([identity] { return makeAlsaBackend(identity); });
    // The stimulus's whole length in seconds. The progress signal carries a fraction, so with a
    // total of 12 s a fraction of 0.25 shows as 3 s.
    const double total =
        static_cast<double>(SweepStimulus::framesFor(options.sweep)) / options.sweep.sampleRate;
    TerminalProgress progress(STDERR_FILENO, total);
    QEventLoop loop;
    // Connected before start(), so that the end of the measurement cannot go unheard; it is what
    // ends loop.exec().
    QObject::connect(&measurement, &LiveMeasurement::finished, &loop, &QEventLoop::quit);
    QObject::connect(&measurement, &LiveMeasurement::progressChanged,
                     [&](double fraction) { progress.update(fraction * total); });
    QSocketNotifier stopNotes(stopSignalPipe(), QSocketNotifier::Read);
    QObject::connect(&stopNotes, &QSocketNotifier::activated, [&] {
        // The notifier fires again as long as the pipe has something to read, so it is emptied
        // first. The loop is not left here: that remains the task of finished().
        drainStopSignalPipe();
        measurement.cancel();
    });
    std::string error;
    if (!measurement.start({options.sweep, options.device, options.capture}, error))
        return failWith(error);
    loop.exec();
    progress.clear();
    // Asked before the outcome, so a stopped run writes nothing even if a response was ready.
    // SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143.
    if (caughtStopSignal())
        return 128 + caughtStopSignal();
    if (!measurement.outcome().response)
        return failWith(measurement.outcome().refusal + "; es wurde nichts geschrieben");
    return writeResults(*measurement.outcome().response, options, reference);
}

} // namespace

int runMeasureCommand(int argc, char** argv, const StreamIdentity& identity) {
    // A missing or unknown name counts as --measure.
    const MeasureCommand command =
        measureCommandNamed(argc > 1 ? argv[1] : "").value_or(MeasureCommand::Measure);
    const std::vector<std::string> args = commandArguments(argc, argv);
    // Answered before parsing, so help appears even when file names are missing or an option is
    // wrong.
    if (asksForHelp(args)) {
        std::cout << measureUsage(command);
        return 0;
    }
    std::string error;
    const std::optional<MeasureOptions> options = parseMeasureOptions(command, args, error);
    if (!options) {
        std::cerr << "tovinator: " << error << "\n" << measureUsage(command);
        return 2;
    }
    if (const auto clash = clashingFiles(*options)) {
        std::cerr << "tovinator: " << *clash << '\n';
        return 2;
    }
    // Leaves before an application object is created: writing the stimulus runs no event loop and
    // paints no picture.
    if (command == MeasureCommand::Stimulus)
        return writeStimulus(*options);

    // A reference that cannot be read is found before anything is measured.
    std::optional<ReferenceCurve> reference;
    if (!options->referencePath.empty()) {
        try {
            reference =
                parseReferenceCurve(readDocumentFile(options->referencePath, {100000, 4096, 8u << 20}));
        } catch (const std::exception& e) {
            return failWith("Die Referenz \"" + options->referencePath + "\" ist nicht lesbar: " + e.what());
        }
    }
    // Null when an application existed already. It is held until the worker has returned, since
    // the event loop and the picture depend on it.
    const std::unique_ptr<QCoreApplication> ownApp = applicationFor(*options, argc, argv);
    return command == MeasureCommand::Analyze ? analyseFile(*options, reference)
                                              : measureLive(*options, reference, identity);
}

} // namespace tovin
