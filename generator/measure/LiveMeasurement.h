#pragma once

#include "ResponseAnalysis.h"
#include "SweepStimulus.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovin {

class AlsaCapture;
class AudioBackend;
class AudioOut;

// What a measurement through the sound card plays and records with: ALSA names, "default" for the
// system's own devices.
struct LiveSettings {
    SweepSettings sweep;
    std::string playbackDevice = "default";
    std::string captureDevice = "default";
};

// A measurement through the sound card: the stimulus plays through the output (AudioOut, on a
// backend made by the factory it is built with, one for each measurement) while the capture device records,
// opened at the output's rate and format; then the recording is analysed. It runs in the event loop of the
// thread it lives on: start() returns at once, progressChanged() follows as the sweep plays, finished() when
// there is a response or the reason why not. Dropped samples on either side (a capture overrun, a playback
// underrun) end it without a response.
class LiveMeasurement : public QObject {
    Q_OBJECT
public:
    using BackendFactory = std::function<std::unique_ptr<AudioBackend>()>;
    explicit LiveMeasurement(BackendFactory playback, QObject* parent = nullptr);
    ~LiveMeasurement() override;

    // False with a German `error` when it cannot begin: too little memory for the recording and
    // its analysis (checked before anything opens), a capture device that does not open or not at
    // the output's rate and format, one that delivers nothing, or an output that does not start.
    bool start(const LiveSettings& settings, std::string& error);
    // Stops playing and recording; finished() follows with the refusal "abgebrochen".
    void cancel();

    bool running() const { return m_phase != Phase::Idle; }
    // How much of the stimulus has been recorded, 0 to 1.
    double progress() const;
    // After finished(): the response, or why there is none.
    const AnalysisOutcome& outcome() const { return m_outcome; }

    // What start() needs: the recording (with room for the latencies) and its analysis, in bytes.
    static std::uint64_t neededBytes(const SweepSettings& sweep);

signals:
    void progressChanged(double fraction);
    void finished();

private:
    enum class Phase { Idle, WaitingForCapture, Playing, Closing };

    void tick();
    bool startPlaying(std::string& error);
    void makeOutput(const std::string& device);
    void finish(AnalysisOutcome outcome);
    void finishWith(std::string refusal);
    void analyse();
    void stopDevices();

    BackendFactory m_makePlayback;
    std::unique_ptr<AudioOut> m_out;
    std::unique_ptr<AlsaCapture> m_capture;
    std::unique_ptr<SweepStimulus> m_stimulus;
    std::vector<std::uint8_t> m_pcm;
    std::size_t m_played = 0;
    std::string m_playbackDevice;
    Phase m_phase = Phase::Idle;
    QTimer m_timer;
    qint64 m_phaseStartMs = 0;
    std::int64_t m_playbackStart = 0; // capture frames before the output started
    std::int64_t m_stopFrames = 0;    // capture frames when the output had played everything
    AnalysisOutcome m_outcome;
};

} // namespace tovin
