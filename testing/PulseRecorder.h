#pragma once

#include "EventLoop.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace tovin::test {

// Records the test server's null sink ("tovin_test") as 16-bit samples at 44100/s with parec, mono
// or as interleaved frames of `channels` channels; or, made with Wide, as 32-bit samples at the
// rate given (a sink made at that format and rate hands them over unconverted).
// Each block read keeps the monotonic time it arrived; when the sink played a frame is better told
// by timeOfFrame.
class PulseRecorder {
public:
    static constexpr int kRate = 44100;

    struct Block {
        std::size_t endSample; // samples recorded up to the end of this block
        qint64 arrivedNs;      // on `clock`
    };

    // A small latency makes the null sink run in small steps; 0 leaves the server's default, under
    // which the sink takes sound in large steps, as a sink with a large hardware buffer does.
    explicit PulseRecorder(const QElapsedTimer& clock, int latencyMsec = 10, int channels = 1)
        : m_clock(clock), m_latencyMsec(latencyMsec), m_channels(channels) {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { read(); });
    }
    struct Wide {
        int rate;
    };
    PulseRecorder(const QElapsedTimer& clock, int latencyMsec, int channels, Wide wide)
        : PulseRecorder(clock, latencyMsec, channels) {
        m_wideRate = wide.rate;
    }
    ~PulseRecorder() { stop(); }

    // On PipeWire: records as a passive node, which does not keep the sink awake, so that the sink
    // suspends when nothing plays as it does without a recorder. start() then waits only for the
    // recording to be connected, as no samples flow while the sink sleeps.
    void recordPassively() { m_passive = true; }

    // Starts parec and waits until samples flow; false when it cannot record (parec's own message
    // is on the test's standard error). A fresh null sink runs in steps of up to 2 s, so the first
    // samples can take that long on any machine; the bound only catches a recorder that hangs.
    bool start(int timeoutMs = 30000) {
        QStringList args{"-d",           "tovin_test.monitor", "--format=s16le",
                         "--rate=44100", "--channels=1",       "--raw"};
        args[4] = QStringLiteral("--channels=%1").arg(m_channels);
        if (m_wideRate > 0) {
            args[2] = QStringLiteral("--format=s32le");
            args[3] = QStringLiteral("--rate=%1").arg(m_wideRate);
        }
        if (m_latencyMsec > 0)
            args << QStringLiteral("--latency-msec=%1").arg(m_latencyMsec);
        if (m_passive) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PULSE_PROP"), QStringLiteral("node.passive=true"));
            m_process.setProcessEnvironment(env);
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("parec", args);
        if (!m_process.waitForStarted(timeoutMs))
            return false;
        if (m_passive)
            return runUntil([] { return recordingConnected(); }, timeoutMs);
        const auto flowing = [&] { return recorded() >= static_cast<std::size_t>(rate() / 10); };
        return runUntil([&] { return flowing() || m_process.state() != QProcess::Running; }, timeoutMs) &&
               flowing();
    }

    // A recording that keeps the sink awake (not a passive one) holds every frame the sink plays,
    // and the sink plays on the clock: so frame f was played at zero + f / rate. No block arrives
    // before its sound was played, so the block that came soonest after its sound fixes `zero` best
    // (within the sink's own step, a few milliseconds); a block that a busy machine delivers late
    // changes nothing.
    // When the sink played `frame`, on the recorder's clock, and which frame it played at `clockNs`.
    qint64 timeOfFrame(std::size_t frame) const {
        return m_blocks.empty() ? -1 : m_zeroNs + static_cast<qint64>(frame) * 1'000'000'000 / rate();
    }
    std::size_t frameAt(qint64 clockNs) const {
        return clockNs > m_zeroNs ? static_cast<std::size_t>((clockNs - m_zeroNs) * rate() / 1'000'000'000)
                                  : 0;
    }

    // Waits until the recording holds what the sink played up to `clockNs` and `marginMs` more,
    // however late a busy machine delivers it; false only when the recorder has gone.
    bool waitUntilRecorded(qint64 clockNs, int marginMs = 300, int timeoutMs = 30000) {
        const qint64 until = clockNs + qint64{marginMs} * 1'000'000;
        return runUntil([&] { return frames() >= frameAt(until) || m_process.state() != QProcess::Running; },
                        timeoutMs) &&
               frames() >= frameAt(until);
    }
    // The same for what the sink has played until now: the tail of a sound that has just ended.
    bool waitForTail(int marginMs = 300) { return waitUntilRecorded(m_clock.nsecsElapsed(), marginMs); }

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        read();
        m_process.terminate();
        if (!m_process.waitForFinished(2000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    const std::vector<std::int16_t>& samples() const { return m_samples; }
    const std::vector<std::int32_t>& wideSamples() const { return m_wide; }
    int rate() const { return m_wideRate > 0 ? m_wideRate : kRate; }
    std::size_t frames() const { return recorded() / static_cast<std::size_t>(m_channels); }
    const std::vector<Block>& blocks() const { return m_blocks; }

private:
    static bool recordingConnected() {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"),
                    {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
        return pactl.waitForFinished(2000) && !pactl.readAllStandardOutput().trimmed().isEmpty();
    }

    std::size_t recorded() const { return m_wideRate > 0 ? m_wide.size() : m_samples.size(); }

    void read() {
        const QByteArray data = m_process.readAllStandardOutput();
        m_carry.append(data);
        if (m_wideRate > 0) {
            const qsizetype whole = m_carry.size() / 4 * 4;
            const std::size_t old = m_wide.size();
            m_wide.resize(old + static_cast<std::size_t>(whole / 4));
            std::memcpy(m_wide.data() + old, m_carry.constData(), static_cast<std::size_t>(whole));
            m_carry.remove(0, whole);
            if (whole > 0)
                arrived(m_wide.size());
            return;
        }
        const qsizetype whole = m_carry.size() / 2 * 2;
        const std::size_t old = m_samples.size();
        m_samples.resize(old + static_cast<std::size_t>(whole / 2));
        std::memcpy(m_samples.data() + old, m_carry.constData(), static_cast<std::size_t>(whole));
        m_carry.remove(0, whole);
        if (whole > 0)
            arrived(m_samples.size());
    }

    void arrived(std::size_t endSample) {
        m_blocks.push_back({endSample, m_clock.nsecsElapsed()});
        m_zeroNs = std::min(m_zeroNs, m_blocks.back().arrivedNs -
                                          static_cast<qint64>(frames()) * 1'000'000'000 / rate());
    }

    const QElapsedTimer& m_clock;
    int m_latencyMsec;
    int m_channels;
    bool m_passive = false;
    int m_wideRate = 0;
    std::vector<std::int32_t> m_wide;
    QProcess m_process;
    QByteArray m_carry;
    std::vector<std::int16_t> m_samples;
    std::vector<Block> m_blocks;
    qint64 m_zeroNs = std::numeric_limits<qint64>::max(); // when the sink played the first frame
};

// Where the sound is in a recording, and its frequency by rising zero crossings.
struct ToneAnalysis {
    bool found = false;
    std::size_t first = 0, last = 0; // first and last sample above the silence threshold
    double seconds = 0;
    double frequency = 0;
    double longestDropout = 0; // seconds: the longest quiet stretch inside the tone
};

inline ToneAnalysis analyseTone(const std::vector<std::int16_t>& s, int rate, int threshold = 1000) {
    ToneAnalysis a;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) > threshold) {
            if (!a.found)
                a.first = i;
            a.found = true;
            a.last = i;
        }
    }
    if (!a.found)
        return a;
    a.seconds = static_cast<double>(a.last - a.first + 1) / rate;
    std::size_t quiet = 0, longest = 0;
    for (std::size_t i = a.first; i <= a.last; ++i) {
        quiet = std::abs(s[i]) > threshold ? 0 : quiet + 1;
        longest = std::max(longest, quiet);
    }
    a.longestDropout = static_cast<double>(longest) / rate;
    // The period is the mean of the intervals between rising zero crossings that lie within 5 % of
    // their median: a dropout (checked on its own) then costs the pitch nothing.
    std::vector<double> crossings;
    for (std::size_t i = a.first + 1; i <= a.last; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0)
            crossings.push_back(static_cast<double>(i - 1) +
                                static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]));
    }
    if (crossings.size() < 3)
        return a;
    std::vector<double> intervals;
    for (std::size_t i = 1; i < crossings.size(); ++i)
        intervals.push_back(crossings[i] - crossings[i - 1]);
    std::vector<double> sorted = intervals;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                     sorted.end());
    const double median = sorted[sorted.size() / 2];
    double sum = 0;
    int kept = 0;
    for (const double interval : intervals) {
        if (std::abs(interval - median) <= 0.05 * median) {
            sum += interval;
            ++kept;
        }
    }
    a.frequency = rate / (sum / kept);
    return a;
}

} // namespace tovin::test
