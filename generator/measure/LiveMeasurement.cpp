/*
 * Plays a sweep on one device while recording on another, then has the recording analysed. start
 * opens the capture and prepares the output; from then on the timer's tick moves the run from
 * WaitingForCapture through Playing and Closing to Idle. The output's callbacks feed it from m_pcm
 * and note when it stopped. Result, failure and cancellation all end in finish, which expects the
 * devices to be stopped already. Positions are counted in recorded frames, the common clock for
 * playback start, stop and progress.
 */
#include "LiveMeasurement.h"

#include "AlsaCapture.h"
#include "AudioOut.h"
#include "MemoryBudget.h"
#include "RecordedSamples.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

namespace tovin {

namespace {

constexpr int kTickMs = 20;
constexpr int kCaptureWaitMs = 3000;  // a capture device that delivers nothing for this long is dead
constexpr double kRoomSeconds = 5.0;  // recorded beyond the stimulus: the wait for the capture, the latencies
constexpr double kAfterSeconds = 0.5; // recorded after the output has played everything
constexpr int kBuffers = 4;           // the output's first-start buffers, which a busy machine does not
constexpr int kBufferBytes = 16384;   // starve

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// The capture's capacity, also used for the memory estimate: at 48000 Hz the room adds 240000
// frames to the stimulus.
std::int64_t roomFrames(const SweepSettings& sweep) {
    return SweepStimulus::framesFor(sweep) + static_cast<std::int64_t>(kRoomSeconds * sweep.sampleRate);
}

} // namespace

LiveMeasurement::LiveMeasurement(BackendFactory playback, QObject* parent)
    : QObject(parent), m_makePlayback(std::move(playback)), m_capture(std::make_unique<AlsaCapture>()) {
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

// An output of its own for each measurement, whose only device is the one chosen.
void LiveMeasurement::makeOutput(const std::string& device) {
    AudioOut::Listener listener;
    // Hands out the next piece of m_pcm and sets size to what was really copied, which is less
    // than asked for in the last piece. Returns false once nothing is left.
    listener.fill = [this](std::uint8_t* buffer, int& size) {
        const std::size_t left = m_pcm.size() - m_played;
        if (left == 0)
            return false;
        const auto bytes = std::min(left, static_cast<std::size_t>(size));
        std::memcpy(buffer, m_pcm.data() + m_played, bytes);
        m_played += bytes;
        size = static_cast<int>(bytes);
        return true;
    };
    listener.started = [] {};
    listener.stopped = [this] {
        // The frame count at this moment is where tick starts counting the tail. A stop reported
        // in another phase changes nothing.
        if (m_phase == Phase::Playing) {
            m_stopFrames = m_capture->framesRecorded();
            m_phase = Phase::Closing;
        }
    };
    m_out =
        std::make_unique<AudioOut>(m_makePlayback(), std::vector<std::string>{device}, std::move(listener));
}

// The output's callbacks hold this object's address, so the devices are stopped before its members
// go.
LiveMeasurement::~LiveMeasurement() {
    stopDevices();
}

// With a two-byte sample encoding each recorded frame counts 2 * 2 + 8 = 12 bytes and each
// stimulus frame 10, before the share of the analysis.
std::uint64_t LiveMeasurement::neededBytes(const SweepSettings& sweep) {
    const auto frames = static_cast<std::uint64_t>(roomFrames(sweep));
    const std::uint64_t capture =
        frames * static_cast<std::uint64_t>(encodingInfo(sweep.encoding).bytes) * 2; // up to two channels
    const std::uint64_t stimulus = static_cast<std::uint64_t>(SweepStimulus::framesFor(sweep)) * (8 + 2);
    return capture + stimulus + 8 * frames +
           analysisBytes(roomFrames(sweep), SweepStimulus::sweepFramesFor(sweep));
}

bool LiveMeasurement::start(const LiveSettings& settings, std::string& error) {
    if (running()) {
        error = "Es läuft schon eine Messung";
        return false;
    }
    // Asked before the stimulus and the capture buffer are made. A refusal here leaves the
    // previous outcome in place.
    if (const auto refusal = memoryRefusal(neededBytes(settings.sweep), availableMemoryBytes())) {
        error = *refusal;
        return false;
    }
    m_stimulus = std::make_unique<SweepStimulus>(settings.sweep);
    m_pcm = m_stimulus->pcm();
    m_played = 0;
    m_outcome = {};
    const AudioFormat format{1, settings.sweep.sampleRate, settings.sweep.encoding};
    std::string why;
    if (!m_capture->open(settings.captureDevice, format, roomFrames(settings.sweep), why) ||
        !m_capture->start(why)) {
        m_capture->stop();
        // Texts that already begin by speaking of the recording are shown as they are; others get
        // a sentence naming the device in front.
        error = why.rfind("Das Aufnahmegerät", 0) == 0 || why.rfind("Für die Aufnahme", 0) == 0
                    ? why
                    : "Das Aufnahmegerät \"" + settings.captureDevice + "\" kann nicht aufnehmen: " + why;
        return false;
    }
    // The output is only prepared here. It starts from tick once the capture has delivered frames,
    // so that the beginning of the sweep is not missed.
    makeOutput(settings.playbackDevice);
    m_out->setStereo(false);
    m_out->setFrameRate(settings.sweep.sampleRate);
    m_out->setSampleEncoding(settings.sweep.encoding);
    m_out->setNumBuffers(kBuffers);
    m_out->setBufferSize(kBufferBytes);
    // Index 0 is the chosen device, the one entry in the list given to makeOutput.
    m_out->setWaveDevice(0);
    m_playbackDevice = settings.playbackDevice;
    m_phase = Phase::WaitingForCapture;
    m_phaseStartMs = nowMs();
    m_timer.start();
    return true;
}

bool LiveMeasurement::startPlaying(std::string& error) {
    // Read before Start, so that the mark does not lie after the first sound played; the analysis
    // and progress both count from it.
    m_playbackStart = m_capture->framesRecorded();
    if (!m_out->Start()) {
        error =
            "Die Wiedergabe über \"" + m_playbackDevice + "\" kann nicht beginnen: " + m_out->ErrorMessage();
        return false;
    }
    m_phase = Phase::Playing;
    return true;
}

double LiveMeasurement::progress() const {
    // When idle, a finished measurement with a response shows as 1, a refused or cancelled one as
    // 0.
    if (!m_stimulus || m_phase == Phase::Idle)
        return m_outcome.response ? 1.0 : 0.0;
    if (m_phase == Phase::WaitingForCapture)
        return 0.0;
    const double done = static_cast<double>(m_capture->framesRecorded() - m_playbackStart);
    // Clamped because recording goes on after the stimulus: the tail would push the quotient above
    // 1.
    return std::clamp(done / static_cast<double>(m_stimulus->totalFrames()), 0.0, 1.0);
}

void LiveMeasurement::tick() {

    // Overruns, underruns and a failed capture are tested ahead of the phases, so that a fault
    // already known ends the run before its recording is analysed.
    if (m_capture->overruns() > 0)
        return finishWith(
            "Bei der Aufnahme sind Abtastwerte verloren gegangen (Überlauf): die Messung ist nicht "
            "verwertbar. Bitte andere Programme schließen und noch einmal messen");
    if (m_out && m_out->backend().underrunCount() > 0)
        return finishWith(
            "Die Wiedergabe ist ins Stocken geraten (Unterlauf): die Messung ist nicht verwertbar. "
            "Bitte andere Programme schließen und noch einmal messen");
    if (m_capture->failed()) {
        // finishWith stops the capture once more, so its stop has to bear being called twice.
        m_capture->stop();
        return finishWith("Das Aufnahmegerät ist ausgefallen: " + m_capture->failure());
    }
    switch (m_phase) {
    case Phase::WaitingForCapture:
        if (m_capture->framesRecorded() > 0) {
            std::string error;
            if (!startPlaying(error))
                return finishWith(error);
        } else if (nowMs() - m_phaseStartMs > kCaptureWaitMs) {
            return finishWith("Das Aufnahmegerät liefert keine Abtastwerte");
        }
        break;
    case Phase::Playing:
        if (m_out->DeviceLost())
            return finishWith("Die Wiedergabe ist ausgefallen: " + m_out->ErrorMessage());
        if (m_capture->full()) // the output hangs: what was recorded is all there is
            return analyse();
        break;
    case Phase::Closing:
        // At 48000 Hz the tail is 24000 frames after the output's stop, which lets sound still
        // under way arrive. A full buffer ends the wait early, since no further frames would be
        // counted.
        if (m_capture->full() ||
            m_capture->framesRecorded() >=
                m_stopFrames + static_cast<std::int64_t>(kAfterSeconds * m_stimulus->sampleRate()))
            return analyse();
        break;
    case Phase::Idle:
        return;
    }
    // The branches that end the run return before this line, so no progress follows the finished
    // signal.
    emit progressChanged(progress());
}

void LiveMeasurement::analyse() {

    // Stopped first, so that the frame count and the data read below belong together and no longer
    // grow.
    stopDevices();
    Recording recording;
    recording.sampleRate = m_capture->format().rate;
    const RecordingLayout layout = RecordingLayout::of(m_capture->format().pcm());
    recording.clipLevel = layout.largestValue();
    recording.playbackStart = m_playbackStart;
    // Channel 0 alone is taken, even if the device recorded two.
    appendRecordedChannel(m_capture->data(), static_cast<std::size_t>(m_capture->framesRecorded()), layout, 0,
                          recording.samples);
    finish(analyseRecording(recording, *m_stimulus));
}

void LiveMeasurement::cancel() {
    if (running())
        finishWith("Die Messung wurde abgebrochen");
}

void LiveMeasurement::finishWith(std::string refusal) {
    stopDevices();
    finish({std::nullopt, std::move(refusal)});
}

// Settles timer, phase and outcome before any signal, so that a connected slot finds the run over
// and its outcome in place. m_pcm is emptied while m_played keeps its value; fill subtracts one
// from the other, which is why the output must have stopped before this is called.
void LiveMeasurement::finish(AnalysisOutcome outcome) {

    m_timer.stop();
    m_phase = Phase::Idle;
    m_outcome = std::move(outcome);
    m_pcm.clear();
    emit progressChanged(progress());
    emit finished();
}

void LiveMeasurement::stopDevices() {
    // There is no output until a start has got past the capture.
    if (m_out)
        m_out->StopAtOnce();
    m_capture->stop();
}

} // namespace tovin
