// The ALSA output against a real sound server: a private PulseAudio with a null sink whose monitor
// is recorded, and the failure paths of a missing or vanishing server.
#include "AlsaBackend.h"
#include "EventLoop.h"
#include "GeneratorCore.h"
#include "MemoryToneFields.h"
#include "PulseRecorder.h"
#include "PulseServer.h"
#include "RecordingView.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

using namespace tovin;
using namespace tovin::test;

namespace {

const std::string kErrorPrefix = "Soundcard Error! The system message returned by ALSA was: \r";

struct AlsaGenerator {
    MemoryToneFields fields;
    RecordingView view;
    GeneratorCore core{fields, view, makeAlsaBackend()};
    int fills = 0;

    AlsaGenerator(const std::string& bandwidth, const std::string& buffers, const std::string& size) {
        core.bindFields(fields);
        fields.setBandwidthText(bandwidth);
        view.buffers = buffers;
        view.bufferSize = size;
        core.applyOutputSettingsAtCreation();
        core.wrapFill([this](const AudioOut::FillHandler& fill, std::uint8_t* buffer, int& s) {
            ++fills;
            return fill(buffer, s);
        });
    }
    bool running() const { return core.signalRunning(); }
    bool waitForStart() {
        return runUntil([&] { return running(); }, 5000);
    }
    bool waitForStop(int ms) {
        return runUntil([&] { return !running() && !core.playing(); }, ms);
    }
    // Switches on and lets the tone play for `ms`; false when it does not start.
    bool switchOnAndPlay(int ms) {
        core.switchOnOrOff();
        if (!waitForStart())
            return false;
        runUntil([] { return false; }, ms);
        return true;
    }
};

// A fresh server with a listener on its sink, which keeps the null sink playing at a steady pace.
struct ListenedServer {
    PulseServer server;
    QElapsedTimer clock;
    PulseRecorder recorder{clock};

    ListenedServer() { clock.start(); }
    bool ready() { return server.running() && recorder.start(); }
};

} // namespace

// A non-looping tone is heard whole, without a dropout, for exactly the buffers the contract plays,
// at the rates the server takes as they are and at those it resamples (22050/s is the first-start
// default).
TEST(AlsaPlayback, NonLoopingToneIsHeardAtItsFrequencyAndEndsByItself) {
    const struct {
        const char* bandwidth;
        const char* buffers;
        const char* size;
        const char* seconds;
        int fs;
        int heardFrames;   // the buffers before the one that reaches the end of the period
        int sinkLatencyMs; // 0: the sink takes sound in large steps
    } cases[] = {
        // 3 s at 44100/s in buffers of 8192 samples: the 17th buffer holds the end and is not played.
        {"22050", "4", "16384", "3", 44100, 16 * 8192, 10},
        {"11025", "4", "16384", "2", 22050, 5 * 8192, 10},
        {"11025", "4", "16384", "2", 22050, 5 * 8192, 0},
        {"24000", "3", "8192", "1", 48000, 11 * 4096, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("bandwidth ") + c.bandwidth + ", sink latency " +
                     std::to_string(c.sinkLatencyMs));
        PulseServer server;
        ASSERT_TRUE(server.running()) << server.log();
        QElapsedTimer clock;
        clock.start();
        PulseRecorder recorder(clock, c.sinkLatencyMs);
        ASSERT_TRUE(recorder.start());

        AlsaGenerator g(c.bandwidth, c.buffers, c.size);
        g.fields.setText(ToneText::Duration, c.seconds);
        g.fields.setChecked(ToneCheck::chkLoop, false);
        g.core.switchOnOrOff();
        ASSERT_TRUE(g.view.messages.empty()) << g.view.messages.front();
        ASSERT_TRUE(g.waitForStart());
        EXPECT_TRUE(g.view.ledRunning);
        ASSERT_TRUE(g.waitForStop(15000)) << "the output must end by itself";
        EXPECT_FALSE(g.view.ledRunning);
        EXPECT_TRUE(g.view.settingsEnabled);
        ASSERT_TRUE(recorder.waitForTail(400));
        recorder.stop();

        const ToneAnalysis tone = analyseTone(recorder.samples(), PulseRecorder::kRate);
        ASSERT_TRUE(tone.found) << "nothing reached the sink";
        EXPECT_NEAR(tone.frequency, 1000.0, 1.0);
        EXPECT_NEAR(tone.seconds, static_cast<double>(c.heardFrames) / c.fs, 0.03);
        EXPECT_LT(tone.longestDropout, 0.005);
        EXPECT_EQ(g.core.output().backend().underrunCount(), 0);
    }
}

// The smallest buffers, with and without a listener on the sink (without one the server takes
// sound in large steps and holds back until it has more than the output keeps queued).
TEST(AlsaPlayback, SmallestBuffersPlayAndEndByThemselves) {
    for (const bool listened : {true, false}) {
        PulseServer server;
        ASSERT_TRUE(server.running()) << server.log();
        QElapsedTimer clock;
        clock.start();
        PulseRecorder recorder(clock);
        if (listened) {
            ASSERT_TRUE(recorder.start());
        }
        AlsaGenerator g("22050", "2", "4096");
        g.fields.setText(ToneText::Duration, "1");
        g.fields.setChecked(ToneCheck::chkLoop, false);
        g.core.switchOnOrOff();
        ASSERT_TRUE(g.view.messages.empty());
        ASSERT_TRUE(g.waitForStart());
        ASSERT_TRUE(g.waitForStop(10000)) << "listened " << listened;
        // 44100 samples in buffers of 2048: 21 buffers are heard.
        EXPECT_GE(g.fills, 22);
        if (!listened)
            continue;
        ASSERT_TRUE(recorder.waitForTail());
        recorder.stop();
        const ToneAnalysis tone = analyseTone(recorder.samples(), PulseRecorder::kRate);
        ASSERT_TRUE(tone.found);
        EXPECT_NEAR(tone.frequency, 1000.0, 1.0);
        EXPECT_NEAR(tone.seconds, 21.0 * 2048 / 44100, 0.03);
    }
}

TEST(AlsaPlayback, UnderrunsAreRecoveredWithoutEndingTheTone) {
    PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();
    QElapsedTimer clock;
    clock.start();
    PulseRecorder recorder(clock); // a listener keeps the null sink playing at a steady pace
    ASSERT_TRUE(recorder.start());
    AlsaGenerator g("22050", "2", "4096"); // 2 x 2048 frames at 44100/s: about 93 ms queued
    ASSERT_TRUE(g.switchOnAndPlay(300));
    for (int i = 0; i < 3; ++i) {
        QThread::msleep(500); // the GUI thread is busy elsewhere: the ring runs dry
        runUntil([] { return false; }, 200);
    }
    EXPECT_GE(g.core.output().backend().underrunCount(), 1);
    EXPECT_TRUE(g.core.playing());
    const int fillsBefore = g.fills;
    EXPECT_TRUE(runUntil([&] { return g.fills > fillsBefore; }, 5000))
        << "playing goes on after the underrun";
    g.core.switchOnOrOff();
    ASSERT_TRUE(g.waitForStop(5000));
    EXPECT_FALSE(g.running());
}

// The server killed while a tone plays: the output ends (no hang), the lamp turns red, the sound
// card's message is shown once with the system's reason, and the next start fails with the error
// of a missing server.
TEST(AlsaPlayback, ServerKilledWhilePlayingEndsTheOutputWithOneMessage) {
    PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();
    AlsaGenerator g("22050", "4", "8192");
    ASSERT_TRUE(g.switchOnAndPlay(300));
    ASSERT_TRUE(g.view.messages.empty());
    server.kill();
    ASSERT_TRUE(g.waitForStop(10000)) << "a lost device must end the output";
    runUntil([] { return false; }, 300); // a second report of the same failure would come now
    EXPECT_FALSE(g.view.ledRunning);
    EXPECT_TRUE(g.view.settingsEnabled);
    EXPECT_EQ(g.view.flashes, 0);
    ASSERT_EQ(g.view.messages.size(), 1u) << "the device-lost message, once";
    const std::string reason = g.core.output().ErrorMessage();
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(g.view.messages[0], kErrorPrefix + reason);
    EXPECT_EQ(g.view.scriptDialogHides, 1);

    g.core.switchOnOrOff();
    ASSERT_EQ(g.view.messages.size(), 2u);
    EXPECT_EQ(g.view.messages[1], kErrorPrefix + snd_strerror(-ECONNREFUSED));
    EXPECT_FALSE(g.core.playing());
    EXPECT_FALSE(g.view.ledRunning);
    EXPECT_FALSE(g.running());
}

namespace {

int openDescriptors() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                          std::filesystem::directory_iterator()));
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

} // namespace

// Switching on and off again and again leaves no device, connection, thread or helper object
// behind: the open descriptors and the backend's objects after the cycles are those after the
// first. TOVIN_ALSA_CYCLES sets the number of cycles (default 200) for a longer run by hand; the
// figures are printed.
TEST(AlsaPlayback, StartStopCyclesLeaveNoDescriptorsBehind) {
    PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();
    int cycles = 200;
    if (const char* env = std::getenv("TOVIN_ALSA_CYCLES"))
        cycles = std::max(1, std::atoi(env));
    AlsaGenerator g("22050", "2", "4096");
    const auto cycle = [&g] {
        g.core.switchOnOrOff();
        if (!g.waitForStart())
            return false;
        g.core.switchOnOrOff();
        return g.waitForStop(5000);
    };
    // The first start loads the sound system's configuration, which stays for the process.
    ASSERT_TRUE(cycle());
    const int fdsBefore = openDescriptors();
    const long rssBefore = residentKiB();
    // The backend's helper objects (descriptor notifiers): a deferred deletion never comes while
    // the caller stays inside one handler, as a script does, so each cycle must reuse them.
    const auto* backendObject = dynamic_cast<const QObject*>(&g.core.output().backend());
    ASSERT_NE(backendObject, nullptr);
    const qsizetype objectsBefore = backendObject->children().size();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < cycles; ++i) {
        ASSERT_TRUE(cycle()) << "cycle " << i;
        ASSERT_TRUE(g.view.messages.empty()) << g.view.messages.front();
    }
    const int fdsAfter = openDescriptors();
    const long rssAfter = residentKiB();
    std::cout << cycles << " start/stop cycles in " << clock.elapsed() << " ms: open descriptors "
              << fdsBefore << " -> " << fdsAfter << ", RSS " << rssBefore << " KiB -> " << rssAfter
              << " KiB\n";
    EXPECT_EQ(fdsAfter, fdsBefore);
    EXPECT_EQ(backendObject->children().size(), objectsBefore);
    EXPECT_FALSE(g.running());
}

namespace {

// The longest time the event loop went without serving a 10 ms timer while it ran for `ms`.
qint64 longestStallWhileRunning(int ms) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    beat.start(10);
    runUntil([] { return false; }, ms);
    return std::max(longest, clock.elapsed() - last);
}

// The recording of what the sink played from `fromNs` (on the recorder's clock) on.
std::vector<std::int16_t> recordedSince(const PulseRecorder& recorder, qint64 fromNs) {
    const std::size_t first = std::min(recorder.frameAt(fromNs), recorder.samples().size());
    return {recorder.samples().begin() + static_cast<std::ptrdiff_t>(first), recorder.samples().end()};
}

// Lets the output settle for a second (`settled` runs then), listens 1.5 s more and stops the
// recorder once it holds those 1.5 s: what was heard after settling.
ToneAnalysis heardAfterSettling(PulseRecorder& recorder, const QElapsedTimer& clock,
                                const std::function<void()>& settled = {}) {
    runUntil([] { return false; }, 1000);
    const qint64 settledNs = clock.nsecsElapsed();
    if (settled)
        settled();
    runUntil([] { return false; }, 1500);
    EXPECT_TRUE(recorder.waitUntilRecorded(clock.nsecsElapsed(), 0));
    recorder.stop();
    return analyseTone(recordedSince(recorder, settledNs), PulseRecorder::kRate);
}

// The test tone, heard steadily: 1000 Hz, over a second, without a gap.
void expectSteadyTone(const ToneAnalysis& heard) {
    ASSERT_TRUE(heard.found) << "nothing heard";
    EXPECT_NEAR(heard.frequency, 1000.0, 1.0);
    EXPECT_GT(heard.seconds, 1.0);
    EXPECT_LT(heard.longestDropout, 0.005);
}

void switchOffWithoutAMessage(AlsaGenerator& g) {
    g.core.switchOnOrOff();
    ASSERT_TRUE(g.waitForStop(5000));
    EXPECT_TRUE(g.view.messages.empty());
}

} // namespace

// A server that stops answering (SIGSTOP) while a tone plays holds nothing up: the event loop keeps
// its pace, nothing is reported, and once the server goes on, so does the tone, without a gap.
TEST(AlsaPlayback, FrozenServerHoldsNothingUpAndTheToneGoesOnWhenItResumes) {
    ListenedServer listened;
    ASSERT_TRUE(listened.ready()) << listened.server.log();
    auto& [server, clock, recorder] = listened;
    AlsaGenerator g("11025", "4", "16384"); // the first-start settings
    ASSERT_TRUE(g.switchOnAndPlay(500));

    server.freeze();
    EXPECT_LT(longestStallWhileRunning(3000), 500);
    EXPECT_TRUE(g.view.messages.empty());
    EXPECT_TRUE(g.running());
    EXPECT_TRUE(g.core.playing());

    server.resume();
    const int fillsAtResume = g.fills;
    const ToneAnalysis heard = heardAfterSettling(recorder, clock);
    EXPECT_GE(g.fills - fillsAtResume, 3) << "buffers of 8192 samples at 22050/s: one every 0.37 s";
    EXPECT_TRUE(g.view.messages.empty());
    expectSteadyTone(heard);
    switchOffWithoutAMessage(g);
}

// Switching off or on while the server does not answer costs a bounded wait, not the sound system's
// own time-out (a minute to close, 30 s to open). Off stops at once; on shows the sound card's
// message with the reason; once the server answers again, the tone starts as usual.
TEST(AlsaPlayback, SwitchingWhileTheServerIsFrozenDoesNotHangTheWindow) {
    PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();
    AlsaGenerator g("11025", "4", "16384");
    ASSERT_TRUE(g.switchOnAndPlay(500));

    server.freeze();
    QElapsedTimer clock;
    clock.start();
    g.core.switchOnOrOff();
    ASSERT_TRUE(g.waitForStop(5000));
    EXPECT_LT(clock.elapsed(), 10000) << "switching off waited for the frozen server";
    EXPECT_FALSE(g.view.ledRunning);
    EXPECT_TRUE(g.view.settingsEnabled);
    EXPECT_TRUE(g.view.messages.empty());

    clock.restart();
    g.core.switchOnOrOff();
    EXPECT_LT(clock.elapsed(), 10000) << "switching on waited for the frozen server";
    ASSERT_EQ(g.view.messages.size(), 1u);
    EXPECT_EQ(g.view.messages[0], kErrorPrefix + snd_strerror(-ETIMEDOUT));
    drainEvents();
    EXPECT_FALSE(g.view.ledRunning);
    EXPECT_FALSE(g.running());

    server.resume();
    const int fillsBefore = g.fills;
    g.core.switchOnOrOff();
    ASSERT_EQ(g.view.messages.size(), 1u) << g.view.messages.back();
    ASSERT_TRUE(g.waitForStart());
    EXPECT_TRUE(runUntil([&] { return g.fills > fillsBefore + 4; }, 5000)) << "the tone plays again";
    g.core.switchOnOrOff();
    ASSERT_TRUE(g.waitForStop(5000));
    EXPECT_EQ(g.view.messages.size(), 1u);
}

namespace {

// Every core kept busy twice over by child processes that spin at the generator's own priority.
class CpuLoad {
public:
    CpuLoad() {
        const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
        for (long i = 0; i < 2 * cores; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                for (;;)
                    asm volatile("" ::: "memory");
            }
            if (pid > 0)
                m_children.push_back(pid);
        }
    }
    ~CpuLoad() {
        for (const pid_t pid : m_children)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : m_children)
            ::waitpid(pid, nullptr, 0);
    }
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;

private:
    std::vector<pid_t> m_children;
};

} // namespace

// Heavy CPU load at the generator's own priority: at the first-start buffers the tone is heard whole,
// with no underrun and no gap.
TEST(AlsaPlayback, HeavyCpuLoadCausesNoUnderrunAtTheDefaultBuffers) {
    ListenedServer listened;
    ASSERT_TRUE(listened.ready()) << listened.server.log();
    auto& [server, clock, recorder] = listened;
    AlsaGenerator g("11025", "4", "16384");
    {
        CpuLoad load;
        g.core.switchOnOrOff();
        ASSERT_TRUE(g.waitForStart());
        runUntil([] { return false; }, 5000);
        g.core.switchOnOrOff();
        ASSERT_TRUE(g.waitForStop(5000));
    }
    ASSERT_TRUE(recorder.waitForTail());
    recorder.stop();
    EXPECT_TRUE(g.view.messages.empty());
    EXPECT_EQ(g.core.output().backend().underrunCount(), 0);
    const ToneAnalysis tone = analyseTone(recorder.samples(), PulseRecorder::kRate);
    ASSERT_TRUE(tone.found);
    EXPECT_NEAR(tone.frequency, 1000.0, 1.0);
    EXPECT_GT(tone.seconds, 4.5);
    EXPECT_LT(tone.longestDropout, 0.005);
}

// The smallest buffers under the same load, with the generator's thread at the lowest priority so
// that it cannot refill in time: the device runs dry again and again, each underrun is recovered and
// counted, nothing is reported, and once the load is gone the tone plays on without a gap.
TEST(AlsaPlayback, UnderrunsUnderCpuLoadAreCountedAndNotFatal) {
    ListenedServer listened;
    ASSERT_TRUE(listened.ready()) << listened.server.log();
    auto& [server, clock, recorder] = listened;
    AlsaGenerator g("11025", "2", "4096"); // 2 x 2048 samples at 22050/s: 0.19 s queued
    g.core.switchOnOrOff();
    ASSERT_TRUE(g.waitForStart());
    const int ownNice = ::getpriority(PRIO_PROCESS, 0); // this thread's alone
    int underrunsUnderLoad = 0;
    {
        CpuLoad load;
        ASSERT_EQ(::setpriority(PRIO_PROCESS, 0, 19), 0);
        runUntil([] { return false; }, 5000);
        underrunsUnderLoad = g.core.output().backend().underrunCount();
        // Raising it back needs a privilege the test may not have; at 19 on an idle machine the
        // thread keeps up as well.
        ::setpriority(PRIO_PROCESS, 0, ownNice);
    }
    std::cout << underrunsUnderLoad << " underruns in 5 s under load\n";
    EXPECT_GE(underrunsUnderLoad, 1);
    EXPECT_TRUE(g.view.messages.empty());
    EXPECT_TRUE(g.running());
    EXPECT_TRUE(g.core.playing());

    int underrunsSettled = 0;
    const ToneAnalysis heard = heardAfterSettling(
        recorder, clock, [&] { underrunsSettled = g.core.output().backend().underrunCount(); });
    EXPECT_EQ(g.core.output().backend().underrunCount(), underrunsSettled);
    expectSteadyTone(heard);
    switchOffWithoutAMessage(g);
}

TEST(AlsaNoServer, SwitchingOnShowsTheSoundSystemsTextAndTheLampStaysRed) {
    PulseServer environment(false);
    AlsaGenerator g("22050", "4", "16384");
    g.core.switchOnOrOff();
    ASSERT_EQ(g.view.messages.size(), 1u);
    EXPECT_EQ(g.view.messages[0], kErrorPrefix + "Connection refused");
    EXPECT_EQ(g.core.output().ErrorMessage(), "Connection refused");
    drainEvents();
    EXPECT_FALSE(g.view.ledRunning);
    EXPECT_FALSE(g.running());
    EXPECT_EQ(g.view.scriptDialogHides, 1);
    EXPECT_FALSE(g.core.playing());
}
